/*
 * Narrows a list of search results by reading each row's record file and putting the record to a
 * test. One test works on the record directly; the others need a finished calculation, and
 * EPRInterpretedTest wraps such a test into the form FilterEPRList takes. Errors go to the message
 * sink and the run carries on with the next row, so one bad file does not stop the filter.
 */
#include "integration/ufopenepr_filters.h"

#include "analysis/ucalcobjects.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uusermessagesuppress.h"
#include "record/uobjects_record.h"

#include <cstdlib>

bool PassesEPRReadingTypes(const TSpirometryRecordReadOnly &record, const TDFReadingTypes &types)
{
    // Masking leaves the ticked types that the record lacks. Ticked 0110 against available 0100
    // leaves 0010 and fails; with nothing ticked every record passes.
    return (types & ~record.Timeline()->ReadingTypesAvailable()).none();
}

bool PassesEPRShifts(const TCalculateTelvo2bScore &calculation, const TEPRShiftFilter &filter)
{
    const TPeriodLengthsByShift &lengths = *calculation.AverageShift()->PeriodLengths();
    // Must stand in the order of TEPRDayKind, because the loop uses the kind as index here and in
    // both filter arrays.
    const std::array<TIntegerMaxMinMeanTotalSDReadOnly *, 4> runs{lengths.Rest(), lengths.Day(),
                                                                  lengths.Afternoon(), lengths.Night()};
    for (int kind = edkRest; kind <= edkNight; ++kind) {
        const TIntegerMaxMinMeanTotalSDReadOnly &run = *runs[kind];
        // Runs of 3, 5 and 2 days have a total of 10 and a maximum of 5, so a filter of 6 days
        // passes in all and fails as consecutive. A kind without runs counts as 0 days, which
        // still passes a filter of 0.
        const int days = run.Count() == 0 ? 0 : filter.Consecutive[kind] ? run.Max() : run.Total();
        if (days < filter.Days[kind])
            return false;
    }
    return true;
}

bool PassesEPRWakingDifference(const TCalculateTelvo2bScore &calculation, const TEPRWakingFilter &filter)
{
    const TModeWakingTimesByShift &modes = *calculation.AverageHour()->ModeWakingTimes();
    const TIntegerMaxMinModeTotalReadOnly &rest = *modes.getRest(0);
    // Index 0 is work of any shift here, not rest as in TEPRDayKind, so the two orders must not be
    // mixed.
    const std::array<TIntegerMaxMinModeTotalReadOnly *, 4> work{modes.getWork(0), modes.getDay(0),
                                                                modes.getAfternoon(0), modes.getNight(0)};
    for (int kind = 0; kind < 4; ++kind) {
        if (!filter.Ticked[kind])
            continue;
        // The limit itself still passes: modes of 5 and 7 are 2 apart, which is within 2 hours but
        // not within 1.
        if (rest.Count() == 0 || work[kind]->Count() == 0 ||
            std::abs(work[kind]->Mode() - rest.Mode()) > filter.Hours[kind])
            return false;
    }
    return true;
}

bool PassesEPRNumReadings(const TCalculateTelvo2bScore &calculation, int readings)
{
    const int days = calculation.DayCount();
    // Without this a record with no days would pass, since 0 is at least 75 % of 0.
    if (days == 0)
        return false;
    int enough = 0;
    for (int day = 0; day < days; ++day)
        if (calculation.AverageDay()->getByIndex(day)->PEF()->Count() >= readings)
            ++enough;
    // The share is not rounded: 10 days need 7.5 and so 8 good ones, 4 days need 3.
    return enough >= 0.75 * days;
}

TEPRRecordTest EPRInterpretedTest(const std::function<bool(const TCalculateTelvo2bScore &)> &test)
{
    // The test is captured by copy, so the returned function may outlive the argument. The
    // calculation lives for one call only, and its validity is checked first because the tests
    // rely on it.
    return [test](const TSpirometryRecordReadOnly &record, IProcessUserMessage &sink) {
        const std::unique_ptr<TCalculateTelvo2bScore> calculation =
            CalculateRecord(record, *record.Demographic()->SolarInterpretation(), sink);
        return calculation->DataValid() && test(*calculation);
    };
}

namespace {

void ReportFilterError(IProcessUserMessage &sink, const TEPRSearchRow &row, const std::exception &error)
{
    sink.processUserMessage(QString(),
                            QStringLiteral("Could not filter ") + row.Caption +
                                QStringLiteral(", error returned was: ") + ExceptionMessage(error),
                            QString());
}

} // namespace

void FilterEPRList(TEPRSearchList &list, const QString &rootPath, const TEPRRecordTest &test,
                   IProcessUserMessage &sink, const std::function<void()> &progress)
{
    // Going backwards, a deletion moves only rows that have already been tested. The reference to
    // the row points into the list and must not be used after Delete.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TEPRSearchRow &row = list.Rows().at(i);
        TSpirometryRecordContainer record;
        record.Editable()->setFilename(EPRSearchRowFileName(rootPath, row));
        TProcessMessageSupress quiet;
        // Reading and testing have separate try blocks so that a failed read still reaches the
        // test. In the second block an error leaves passes false, which removes the row.
        try {
            record.Editable()->ReadFromTXF(quiet);
        } catch (const std::exception &error) {
            ReportFilterError(sink, row, error);
        }
        bool passes = false;
        try {
            passes = test(*record.Locked(), sink);
        } catch (const std::exception &error) {
            ReportFilterError(sink, row, error);
        }
        if (!passes)
            list.Delete(i);
        if (progress)
            progress();
    }
}
