// The timeline items' lines of the older readings file: the date-time, the kind's two-digit code and
// the kind's own fields, separated by blanks.

#include "foundation/fileio.h"
#include "record/readproblems.h"
#include "record/uobjects_timelineitems.h"
#include "record/xmlvalues.h"

#include <iterator>

namespace {

// The order of the values on a reading's line: FEV3 ninth, not third.
constexpr TDFReadingType TDFLineOrder[] = {ortPEF,   ortFEV1,  ortFEV6,    ortFVC,  ortFEF25,
                                           ortFEF50, ortFEF75, ortFEF2575, ortFEV3, ortPIF};

// One blank and the value with five decimals, at least eight characters wide, "." whatever the locale.
void WriteTDFValue(TTextFile &f, float value)
{
    WriteText(f, QString::asprintf(" %8.5f", static_cast<double>(value)));
}

} // namespace

void TSpirometryItemReadOnly::SaveToTDF(TTextFile &f) const
{
    WriteFormattedDateTime(f, TDFEventDateTimeFormat, DateTime());
    WriteSpace(f);
    WriteZeroPaddedInteger(f, EventTypeToTDFCode(ItemType()), 2);
    WriteSpace(f);
}

void TSpirometryItemReadOnly::SaveToOriginalTDF(TTextFile &f) const
{
    TSpirometryItemReadOnly::SaveToTDF(f);
}

void TSpirometryStartWorkReadOnly::SaveToTDF(TTextFile &f) const
{
    TSpirometryEventReadOnly::SaveToTDF(f);
    WriteInteger(f, ExposureIndex());
}

bool TSpirometryStartWorkReadOnly::ReadDescendantFromTDF(TTextFile &f, IProcessUserMessage &)
{
    static_cast<TSpirometryStartWork *>(this)->setExposureIndex(ReadFieldInteger(f).value_or(0));
    return true;
}

void TSpirometryReadingReadOnly::SaveToTDF(TTextFile &f) const
{
    TSpirometryItemReadOnly::SaveToTDF(f);
    for (TDFReadingType type : TDFLineOrder)
        WriteTDFValue(f, getValue(type));
}

void TSpirometryReadingReadOnly::SaveToOriginalTDF(TTextFile &f) const
{
    TSpirometryItemReadOnly::SaveToTDF(f);
    WriteTDFValue(f, getValue(ortPEF));
}

bool TSpirometryReadingReadOnly::ReadDescendantFromTDF(TTextFile &f, IProcessUserMessage &sink)
{
    auto *self = static_cast<TSpirometryReading *>(this);
    const auto readValue = [&](TDFReadingType type) {
        const std::optional<long double> value = ReadFieldExtended(f);
        if (value)
            self->setValue(type, CheckedSingle(*value));
        return value.has_value();
    };
    // A bad PEF raises: the caller reports the line and leaves it out. A line that ends before its
    // PEF is a reading of nothing measured.
    if (!readValue(ortPEF))
        return true;
    for (size_t k = 1; k < std::size(TDFLineOrder); ++k) {
        try {
            if (!readValue(TDFLineOrder[k]))
                break;
        } catch (const Exception &e) {
            ReportReadProblem(sink,
                              QStringLiteral("The %1 value and the values after it of the reading at %2 "
                                             "could not be read and have been left at 0: %3")
                                  .arg(ReadingTypeInfo(TDFLineOrder[k]).Name, MessageDate(), e.Message()));
            break;
        }
    }
    return true;
}

bool TSpirometryContainer::ReadFromTDF(TTextFile &f, IProcessUserMessage &sink)
{
    return Editable()->ReadDescendantFromTDF(f, sink);
}
