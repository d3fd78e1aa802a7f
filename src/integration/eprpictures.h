#pragma once
// The pictures of a record's interpretation report that the EPR keeps beside the record file. The
// graphs and reports register the maker at start-up; with none registered no picture is written.

#include <QByteArray>

#include <array>
#include <functional>

class TCalculateTelvo2bScore;
class TSpirometryRecordContainer;

enum TEPRPicture
{
    epDaily,
    epHourly,
    epHourlyFromWake,
    epShiftTrends,
    epConclusions
};
constexpr int EPRPictureCount = epConclusions + 1;

// Each section's picture as PNG data; empty where the report has no such section.
using TEPRPictures = std::array<QByteArray, EPRPictureCount>;
using TEPRPictureMaker = std::function<TEPRPictures(TSpirometryRecordContainer &record,
                                                    const TCalculateTelvo2bScore &calculation)>;

// An empty maker removes it.
void RegisterEPRPictureMaker(TEPRPictureMaker maker);
// The pictures of the registered maker; all empty without one.
TEPRPictures MakeEPRPictures(TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calculation);
