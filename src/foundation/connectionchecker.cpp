#include "foundation/connectionchecker.h"

namespace {

IConnectionChecker *RegisteredChecker = nullptr;

} // namespace

void RegisterConnectionChecker(IConnectionChecker *checker)
{
    RegisteredChecker = checker;
}

void ShowConnectionChecker()
{
    if (RegisteredChecker)
        RegisteredChecker->ShowConnectionChecker();
}
