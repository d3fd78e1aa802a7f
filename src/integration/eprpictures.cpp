/*
 * Keeps one picture maker for the whole program and passes each request on to it.
 */
#include "integration/eprpictures.h"

namespace {

TEPRPictureMaker &RegisteredMaker()
{
    // Built on first use, so a registration during static initialisation finds it ready.
    static TEPRPictureMaker maker;
    return maker;
}

} // namespace

void RegisterEPRPictureMaker(TEPRPictureMaker maker)
{
    RegisteredMaker() = std::move(maker);
}

TEPRPictures MakeEPRPictures(TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calculation)
{
    return RegisteredMaker() ? RegisteredMaker()(record, calculation) : TEPRPictures{};
}
