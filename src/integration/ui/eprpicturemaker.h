#pragma once
// The EPR's pictures of a record: the sections of its interpretation report, each drawn as on screen and
// kept as PNG data.

#include "integration/eprpictures.h"

TEPRPictures MakeReportSectionPictures(TSpirometryRecordContainer &record,
                                       const TCalculateTelvo2bScore &calculation);
