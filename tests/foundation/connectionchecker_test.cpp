/*
 * Checks that a connection checker is shown just while one is plugged into the shared point; the
 * test unplugs its local checker before that is destroyed.
 */
#include "foundation/connectionchecker.h"

#include <gtest/gtest.h>

namespace {

class TCountingChecker : public IConnectionChecker
{
public:
    void ShowConnectionChecker() override { ++Shown; }
    int Shown = 0;
};

} // namespace

TEST(ConnectionChecker, ShowsOnlyARegisteredChecker)
{
    ShowConnectionChecker();

    TCountingChecker checker;
    ConnectionCheckerPoint.Plug(&checker);
    ShowConnectionChecker();
    EXPECT_EQ(checker.Shown, 1);

    ConnectionCheckerPoint.Plug(nullptr);
    ShowConnectionChecker();
    EXPECT_EQ(checker.Shown, 1);
}
