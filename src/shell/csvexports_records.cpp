/*
 * Builds the record export: a header line, then one comma-separated line per record, which
 * ExportRecords gathers in memory and hands to SaveCSVLines in one go. It first collects the
 * supplemental names of the whole selection, because the header and the lines must share the same
 * list. For each record it runs a fresh calculation, and TRecordLine appends the fields one after
 * another, details of the patient first, scores next, supplemental values last. Values and column
 * names are matched by position alone, so the order of the calls is the file format. A calculation
 * without valid data still yields a full line, with its figures left empty.
 */
#include "shell/csvexports.h"

#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_fromwakingbyshift.h"
#include "analysis/ucalcobjects_hourlybyshift.h"
#include "analysis/ucalcobjects_quality.h"
#include "analysis/ucalcobjects_shiftdata.h"
#include "analysis/uinterpreter.h"
#include "foundation/busycursor.h"
#include "foundation/jarnmath_anova.h"
#include "foundation/jarnmath_regression.h"
#include "foundation/realtext.h"
#include "foundation/waitbar.h"
#include "record/uobjects_agents.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_record.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The record and interpretation header, then the scores.
const QStringList &RecordColumns()
{
    // Nothing but position ties these names to the values. AddRecordFields fills the columns up to
    // "Sets" and AddScoreFields those from "Most Positive Opinion" on, so a name added, moved or
    // removed here needs the same change there, or the values after it land under the wrong names.
    static const QStringList columns{"TXF",
                                     "Surname",
                                     "First Name",
                                     "Patient ID",
                                     "Start Date",
                                     "End Date",
                                     "DOB",
                                     "Age",
                                     "Sex",
                                     "Height",
                                     "Race",
                                     "Meter",
                                     "Instruction",
                                     "Confounders",
                                     "Workplace",
                                     "Exposure",
                                     "# Rest Days",
                                     "Mean Rest Period Length",
                                     "# Work Days",
                                     "Mean Work Period Length",
                                     "Mean Work Shift Hours Worked",
                                     "# Day Days",
                                     "Mean Day Shift Period Length",
                                     "Mean Rest Days Preceding Day Shift",
                                     "Mean Day Shift Hours Worked",
                                     "# Afternoon Days",
                                     "Mean Afternoon Shift Period Length",
                                     "Mean Rest Days Preceding Afternoon Shift",
                                     "Mean Afternoon Shift Hours Worked",
                                     "# Night Days",
                                     "Mean Night Shift Period Length",
                                     "Mean Rest Days Preceding Night Shift",
                                     "Mean Night Shift Hours Worked",
                                     "Av Readings / Day",
                                     "Mode Readings / Day",
                                     "Predicted PEF",
                                     "Predicted FEV1",
                                     "Predicted FEV3",
                                     "Predicted FEV6",
                                     "Predicted FEF25",
                                     "Predicted FEF50",
                                     "Predicted FEF75",
                                     "Predicted FEF2575",
                                     "Predicted FVC",
                                     "Predicted PIF",
                                     "Pos GS",
                                     "Neg GS",
                                     "Treatments",
                                     "Agents",
                                     "Jobs",
                                     "Sets",
                                     "Most Positive Opinion",
                                     "Telvo 2",
                                     "Telvo 2 Quality",
                                     "Ostik",
                                     "Ostik %Pred",
                                     "Ostik Day",
                                     "Ostik Day %Pred",
                                     "Ostik Afternoon",
                                     "Ostik Afternoon %Pred",
                                     "Ostik Night",
                                     "Ostik Night %Pred",
                                     "Rest One Way Anova Within MS (2 hourly Pooled Variance)",
                                     "Work Significant Drops",
                                     "Work Drop",
                                     "Work Wake Drops Only",
                                     "Work Total Drops",
                                     "Day Significant Drops",
                                     "Day Drop",
                                     "Day Wake Drops Only",
                                     "Day Total Drops",
                                     "Timepoint Quality",
                                     "Afternoon Significant Drops",
                                     "Afternoon Drop",
                                     "Afternoon Wake Drops Only",
                                     "Afternoon Total Drops",
                                     "Night Significant Drops",
                                     "Night Drop",
                                     "Night Wake Drops Only",
                                     "Night Total Drops",
                                     "Work Significant Drops v2",
                                     "Work Total Drops v2",
                                     "Day Significant Drops v2",
                                     "Day Total Drops v2",
                                     "Afternoon Significant Drops v2",
                                     "Afternoon Total Drops v2",
                                     "Night Significant Drops v2",
                                     "Night Total Drops v2",
                                     "Day Hourly Total Area",
                                     "Day Hourly Area Per Hour",
                                     "Afternoon Hourly Total Area",
                                     "Afternoon Hourly Area Per Hour",
                                     "Night Hourly Total Area",
                                     "Night Hourly Area Per Hour",
                                     "Work FW Significant Drops",
                                     "Work FW waking drops only",
                                     "Work FW Total Drops",
                                     "Day FW Significant Drops",
                                     "Day FW waking drops only",
                                     "Day FW Total Drops",
                                     "Afternoon FW Significant Drops",
                                     "Afternoon FW waking drops only",
                                     "Afternoon FW Total Drops",
                                     "Night FW Significant Drops",
                                     "Night FW waking drops only",
                                     "Night FW Total Drops",
                                     "Work FW Significant Drops v2",
                                     "Work FW Total Drops v2",
                                     "Day FW Significant Drops v2",
                                     "Day FW Total Drops v2",
                                     "Afternoon FW Significant Drops v2",
                                     "Afternoon FW Total Drops v2",
                                     "Night FW Significant Drops v2",
                                     "Night FW Total Drops v2",
                                     "Day Hourly FW Total Area",
                                     "Day Hourly FW Area Per Hour",
                                     "ABC Quality",
                                     "Afternoon Hourly FW Total Area",
                                     "Afternoon Hourly FW Area Per Hour",
                                     "Night Hourly FW Total Area",
                                     "Night Hourly FW Area Per Hour",
                                     "Whole Record Mean",
                                     "Whole Record SEM",
                                     "Mean Rest",
                                     "Mean Work",
                                     "Mean DV WR",
                                     "Mean DV %Pred",
                                     "Mean Work DV WR",
                                     "Mean Work DV %Pred",
                                     "Mean Day DV WR",
                                     "Mean Day DV %Pred",
                                     "Mean Afternoon DV WR",
                                     "Mean Afternoon DV %Pred",
                                     "Mean Night DV WR",
                                     "Mean Night DV %Pred",
                                     "Mean Rest DV WR",
                                     "Mean Rest DV %Pred",
                                     "Slope",
                                     "Mean Rest Sleep",
                                     "Mean Work Sleep",
                                     "Mean Day Sleep",
                                     "Mean Afternoon Sleep",
                                     "Mean Night Sleep",
                                     "Mean Whole Record Wake",
                                     "Mean Rest Wake",
                                     "Mean Work Wake",
                                     "Mean Day Wake",
                                     "Mean Afternoon Wake",
                                     "Mean Night Wake",
                                     "Mode Rest Wake",
                                     "Mode Work Wake",
                                     "Mode Day Wake",
                                     "Mode Afternoon Wake",
                                     "Mode Night Wake",
                                     "Interpretation"};
    return columns;
}

// The commas between the items are plain ones, so callers pass the result through Quoted to keep
// the list in a single column. An empty list gives an empty text.
QString JoinedList(const TJarnStringListReadOnly &list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts << list.getByIndex(i);
    return texts.join(QLatin1Char(','));
}

// These spellings fill the "Wake Drops Only" columns. They differ from the "True" and "False" of
// TrueFalse, which fill the quality columns, so swapping the two helpers changes what readers of
// the file have to match.
QString TriState(T3S value)
{
    return T3SToString(value, QStringLiteral("Not Sure"), QStringLiteral("TRUE"), QStringLiteral("FALSE"));
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// One data line. A figure that could not be worked out (a calculation that failed, a mean of nothing,
// a value that is not a number) leaves its field empty, so that no spreadsheet counts it as a result.
class TRecordLine
{
public:
    // With figures false, the calls for calculated values still write their separators but no
    // value, so the line keeps its number of columns.
    explicit TRecordLine(bool figures) : FFigures(figures) {}

    // The separator follows the value, also an empty one, so one call fills exactly one column and
    // the finished line ends in a comma, as the header does. The text goes in as it is; Quoted is
    // the way for text that may hold commas.
    void Text(const QString &text, const char *end = ",") { FLine += text + QLatin1String(end); }
    void Quoted(const QString &text) { Text(CSVQuoted(text)); }
    // Infinity and NaN are dropped here, so a caller can pass NAN on purpose to leave a column
    // empty, as is done for the slope.
    void Real(long double value, const char *end = ",")
    {
        Text(FFigures && std::isfinite(value) ? ExtendedText(value) : QString(), end);
    }
    void Integer(long long value) { Text(FFigures ? QString::number(value) : QString()); }
    // The count is tested before the mean is asked for, so an empty set leaves its column blank
    // instead of showing a number. The scale is applied to the mean: 24 turns a TDateTime length,
    // counted in days, into hours, so a mean of 0.375 is written as 9.
    void Mean(const TExtendedMaxMinMeanTotalSDReadOnly &values, long double scale = 1)
    {
        if (values.Count() > 0)
            Real(values.Mean() * scale);
        else
            Text({});
    }
    void Mean(const TIntegerMaxMinMeanTotalSDReadOnly &values)
    {
        if (values.Count() > 0)
            Real(values.Mean());
        else
            Text({});
    }
    // The mean is a time of day held as a fraction of a day, so 0.25 is written as 06:00:00.
    void MeanTime(const TExtendedMaxMinMeanTotalSDReadOnly &values)
    {
        Text(FFigures && values.Count() > 0 ? CSVTime(values.Mean()) : QString());
    }
    // For results that are already text. The caller has built the text before the flag is looked
    // at, so anything it reads on the way must exist even when the figures are off.
    void Figure(const QString &text) { Text(FFigures ? text : QString()); }
    const QString &Line() const { return FLine; }

private:
    // Fixed for the whole line, from the calculation's DataValid().
    bool FFigures;
    QString FLine;
};

// Mixes two sources. What comes from the patient and the record goes through Text and Quoted and
// is written even when the calculation failed; what comes from the calculation goes through
// Integer and Mean and is then left empty. A failed record therefore still shows its name, dates
// and predicted values beside an empty "# Rest Days".
void AddRecordFields(TRecordLine &line, const TSpirometryRecordContainer &record,
                     const TCalculateTelvo2bScore &calculation)
{
    const TDemographicReadOnly &patient = *record.Locked()->Demographic();
    // Drops the folder and only the last suffix, so "record.2.txf" becomes "record.2".
    line.Text(QFileInfo(record.Locked()->Filename()).completeBaseName());
    line.Quoted(patient.FamilyName());
    line.Quoted(patient.FirstName());
    line.Quoted(patient.ID());
    line.Text(CSVDate(record.StartDate()));
    line.Text(CSVDate(record.EndDate()));
    // Without an entered date of birth the column stays empty rather than showing a stored
    // default; the age is written either way.
    line.Text(patient.DOBEntered() ? CSVDate(patient.DOB()) : QString());
    line.Text(QString::number(patient.Age()));
    line.Text(patient.SexString());
    line.Text(ExtendedText(patient.Height()));
    line.Text(patient.RaceString());
    line.Text(patient.MeterTypeName());
    line.Text(InstructionTypeToString(patient.Instruction()));
    line.Text(patient.ConfoundingFactorsString());
    line.Quoted(patient.Workplace());
    line.Quoted(patient.Exposure());

    const TShiftData &shifts = *calculation.AverageShift();
    const TPeriodLengthsByShift &lengths = *shifts.PeriodLengths();
    // The set holds the length of each run of days, so its total is the number of days and its
    // mean the average run. Rest runs of 2, 3 and 2 days give 7 and about 2.33.
    line.Integer(lengths.Rest()->Total());
    line.Mean(*lengths.Rest());
    line.Integer(lengths.Work()->Total());
    line.Mean(*lengths.Work());
    line.Mean(*shifts.WorkWorks(), 24);
    // One row per shift, in the column order day, afternoon, night. The table keeps the three
    // sources of a shift together, so that the loop below writes the same four columns for each.
    const struct
    {
        TIntegerMaxMinMeanTotalSDReadOnly *Length, *Preceding;
        TExtendedMaxMinMeanTotalSDReadOnly *Works;
    } shiftRuns[] = {{lengths.Day(), lengths.DayPreceding(), shifts.DayWorks()},
                     {lengths.Afternoon(), lengths.AfternoonPreceding(), shifts.AfternoonWorks()},
                     {lengths.Night(), lengths.NightPreceding(), shifts.NightWorks()}};
    for (const auto &run : shiftRuns) {
        line.Integer(run.Length->Total());
        line.Mean(*run.Length);
        line.Mean(*run.Preceding);
        line.Mean(*run.Works, 24);
    }
    line.Mean(*calculation.AverageDay()->Readings());
    line.Integer(calculation.AverageDay()->ModeReadings()->Mode());
    // The order of the types is that of the "Predicted" columns. The values belong to the patient
    // and not to the calculation, hence Text and not Real, which would blank them after a failed
    // calculation.
    for (const TDFReadingType type :
         {ortPEF, ortFEV1, ortFEV3, ortFEV6, ortFEF25, ortFEF50, ortFEF75, ortFEF2575, ortFVC, ortPIF})
        line.Text(ExtendedText(patient.getPredicteds(type)));
    line.Quoted(patient.PosGSReasonString());
    line.Quoted(patient.NegGSReasonString());
    line.Quoted(JoinedList(*patient.Treatments()));
    // Each agent is an object with a name of its own, not an item of a string list, so JoinedList
    // does not fit and the names are gathered here for the same comma-joined, quoted column.
    QStringList agents;
    for (int i = 0; i < patient.Agents()->Count(); ++i)
        agents << patient.Agents()->getAgentReadOnly(i)->Agent();
    line.Quoted(agents.join(QLatin1Char(',')));
    line.Quoted(JoinedList(*patient.Jobs()));
    line.Quoted(JoinedList(*patient.DevSets()));
}

// Fills four neighbouring columns: significant drops, drop, wake drops only, total drops. The
// from-waking scores cannot use it, as they have no "Drop" column.
void AddDrops(TRecordLine &line, const TTimepointSummaryReadOnly &drops)
{
    line.Integer(drops.NumDrops());
    line.Real(drops.Drop());
    line.Figure(TriState(drops.WakeDropsOnly()));
    line.Integer(drops.NumDropComparisons());
}

// Expects figures to be the flag the line was made with. The averages are dereferenced whatever
// the flag says, so the calculation must provide them even when its data is not valid; the flag
// then only keeps their values out of the line.
void AddScoreFields(TRecordLine &line, const TSpirometryRecordContainer &record,
                    const TCalculateTelvo2bScore &calculation, bool figures)
{
    // The separator here has a space after the comma, which becomes the start of the next field.
    // The number of columns is unaffected.
    line.Text(ExpertScoreToString(record.Locked()->Opinions()->MostPositive()), ", ");
    line.Real(calculation.Utilities2());
    // Null when the figures are off or when the calculation has no quality object. Each use below
    // tests it and leaves its column empty in that case.
    const TTelvoQuality *quality = figures ? calculation.Quality() : nullptr;
    line.Figure(quality ? TrueFalse(quality->Telvo2Quality()) : QString());
    // Four pairs, whole record first and then the percentage of predicted, for all work, day,
    // afternoon and night.
    for (const float ostik : {calculation.OstikWR(), calculation.OstikPredicted(), calculation.OstikDayWR(),
                              calculation.OstikDayPredicted(), calculation.OstikAfternoonWR(),
                              calculation.OstikAfternoonPredicted(), calculation.OstikNightWR(),
                              calculation.OstikNightPredicted()})
        line.Real(ostik);

    const TAveragePefByHourByShiftReadOnly &hours = *calculation.AverageHour();
    line.Real(hours.RestOneWayAnova()->withinms(), ", ");
    AddDrops(line, *hours.Work());
    AddDrops(line, *hours.Day());
    // This column stands between the day and the afternoon drops, which is why the shifts are
    // written by separate calls and not in a loop.
    line.Figure(quality ? TrueFalse(quality->TimepointDay()->Quality()) : QString());
    AddDrops(line, *hours.Afternoon());
    AddDrops(line, *hours.Night());
    // The "v2" counts are taken from the averages without wake readings, whereas the drops above
    // come from AverageHour(). Using one object for both would change the results without any
    // visible error.
    const TAveragePefByHourByShiftReadOnly &noWake = *calculation.AverageHourNoWakeReadings();
    const std::initializer_list<const TTimepointSummaryReadOnly *> noWakeShifts{
        noWake.Work(), noWake.Day(), noWake.Afternoon(), noWake.Night()};
    for (const TTimepointSummaryReadOnly *drops : noWakeShifts) {
        line.Integer(drops->NumDropsTimepointv2());
        line.Integer(drops->NumDropComparisonsTimepointv2());
    }
    // Each area compares a kind of shift with rest, so there are three pairs and none for work as
    // a whole.
    for (const TAreaDifferences *areas :
         {hours.DayRestAreas(), hours.AfternoonRestAreas(), hours.NightRestAreas()}) {
        line.Real(areas->TotalArea());
        line.Real(areas->TotalAreaPerHour());
    }

    const TAveragePefByHourFromWakingByShiftReadOnly &fromWake = *calculation.AverageHourFromWake();
    const std::initializer_list<const TTimepointSummaryReadOnly *> wakeShifts{
        fromWake.Work(), fromWake.Day(), fromWake.Afternoon(), fromWake.Night()};
    // Two passes over the same shifts, because the columns list the plain counts of all four
    // shifts first and their "v2" counts after them. Here both kinds come from the same
    // from-waking averages.
    for (const TTimepointSummaryReadOnly *drops : wakeShifts) {
        line.Integer(drops->NumDrops());
        line.Figure(TriState(drops->WakeDropsOnly()));
        line.Integer(drops->NumDropComparisons());
    }
    for (const TTimepointSummaryReadOnly *drops : wakeShifts) {
        line.Integer(drops->NumDropsTimepointv2());
        line.Integer(drops->NumDropComparisonsTimepointv2());
    }
    line.Real(fromWake.DayRestAreas()->TotalArea());
    line.Real(fromWake.DayRestAreas()->TotalAreaPerHour());
    // Placed between the day areas and the other two shifts, so the day is written on its own
    // above and the loop below starts with the afternoon.
    line.Figure(quality ? TrueFalse(quality->ABCDay()->Quality()) : QString());
    for (const TAreaDifferences *areas : {fromWake.AfternoonRestAreas(), fromWake.NightRestAreas()}) {
        line.Real(areas->TotalArea());
        line.Real(areas->TotalAreaPerHour());
    }

    line.Real(calculation.XYAnalysis()->MeanY());
    line.Real(calculation.XYAnalysis()->SEMY());
    const TShiftData &shifts = *calculation.AverageShift();
    line.Mean(*shifts.RestPef());
    line.Mean(*shifts.WorkPef());
    const TMeanExtendedByShiftReadOnly &dvRecord = *shifts.DVsWholeRecord();
    const TMeanExtendedByShiftReadOnly &dvPredicted = *shifts.DVsPredicted();
    using TByShift = TExtendedMaxMinMeanTotalSDReadOnly *(TMeanExtendedByShiftReadOnly::*)() const;
    // Pointers to the getters let one loop take the same shift from both sets, so the "WR" and
    // "%Pred" columns of a pair cannot come from different shifts. Rest comes last in these
    // columns, but second in the waking times further down.
    for (const TByShift shift :
         {&TMeanExtendedByShiftReadOnly::WholeRecord, &TMeanExtendedByShiftReadOnly::Work,
          &TMeanExtendedByShiftReadOnly::Day, &TMeanExtendedByShiftReadOnly::Afternoon,
          &TMeanExtendedByShiftReadOnly::Night, &TMeanExtendedByShiftReadOnly::Rest}) {
        line.Mean(*(dvRecord.*shift)());
        line.Mean(*(dvPredicted.*shift)());
    }
    // NAN stands for a missing quality object; Real turns it into an empty column.
    line.Real(quality ? quality->Slope() : NAN);
    // Sleep lengths are held in days, so the factor 24 writes them as hours.
    for (const TExtendedMaxMinMeanTotalSDReadOnly *sleeps :
         {shifts.RestSleeps(), shifts.WorkSleeps(), shifts.DaySleeps(), shifts.AfternoonSleeps(),
          shifts.NightSleeps()})
        line.Mean(*sleeps, 24);
    const TMeanExtendedByShiftReadOnly &wakes = *hours.MeanWakingTimes();
    for (const TByShift shift :
         {&TMeanExtendedByShiftReadOnly::WholeRecord, &TMeanExtendedByShiftReadOnly::Rest,
          &TMeanExtendedByShiftReadOnly::Work, &TMeanExtendedByShiftReadOnly::Day,
          &TMeanExtendedByShiftReadOnly::Afternoon, &TMeanExtendedByShiftReadOnly::Night})
        line.MeanTime(*(wakes.*shift)());
    // Unlike the mean waking times, the modes are written as whole numbers and not as clock times.
    // Integer has no test for an empty set, so only the figures flag blanks them.
    const TModeWakingTimesByShift &modes = *hours.ModeWakingTimes();
    for (const TIntegerMaxMinModeTotalReadOnly *mode :
         {modes.getRest(0), modes.getWork(0), modes.getDay(0), modes.getAfternoon(0), modes.getNight(0)})
        line.Integer(mode->Mode());
    // Goes through Quoted and so does not depend on the figures flag: an interpreter that exists
    // has its description written even when the data was not valid, and a missing one gives an
    // empty text.
    const TInterpreter *interpreter = calculation.Interpreter();
    line.Quoted(interpreter ? interpreter->Interpretation()->Description() : QString());
}

// The wait bar runs for the lifetime, also when the work raises.
class TWaitBarRun
{
public:
    // A null bar is allowed and makes the whole object do nothing. The steps are the number of
    // records, one StepIt for each.
    TWaitBarRun(IWaitBar *bar, int steps) : FBar(bar)
    {
        if (FBar)
            FBar->StartWait(0, steps, nullptr, true, true);
    }
    ~TWaitBarRun()
    {
        if (FBar)
            FBar->EndWait();
    }
    // A copy would call EndWait a second time for a single StartWait.
    TWaitBarRun(const TWaitBarRun &) = delete;
    TWaitBarRun &operator=(const TWaitBarRun &) = delete;

private:
    // Borrowed from the caller and never deleted here; it must outlive this object.
    IWaitBar *FBar;
};

} // namespace

// Goes through all records before any line is made, as a name found only in the last one still
// needs its column in the header. No records, or none with such information, give an empty list.
QStringList SupplementalNames(const std::vector<TSpirometryRecordContainer *> &records)
{
    QStringList names;
    for (const TSpirometryRecordContainer *record : records) {
        const TJarnStringListReadOnly &info = *record->Locked()->Demographic()->SupplementalInformation();
        for (int i = 0; i < info.Count(); ++i) {
            const QString name = info.getName(i);
            // The first spelling met becomes the column name. With "Shift type" in one record and
            // "SHIFT TYPE" in a later one there is one column, "Shift type".
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    // The names already differ by more than letter case, so no two compare as equal and the result
    // does not depend on how the sort treats ties.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString RecordExportHeader(const QStringList &supplementalNames)
{
    // The comma after the last name matches the one TRecordLine leaves after the last value, so
    // the header and the lines have the same number of columns.
    QString header = RecordColumns().join(QLatin1Char(',')) + QLatin1Char(',');
    for (const QString &name : supplementalNames)
        header += CSVQuoted(name) + QLatin1Char(',');
    return header;
}

QString RecordExportLine(const TSpirometryRecordContainer &record, const TCalculateTelvo2bScore &calculation,
                         const QStringList &supplementalNames)
{
    // Read once and used both for the line and for the scores, so that the two cannot disagree
    // about whether figures are written.
    const bool figures = calculation.DataValid();
    TRecordLine line(figures);
    AddRecordFields(line, record, calculation);
    AddScoreFields(line, record, calculation, figures);
    const TJarnStringListReadOnly &info = *record.Locked()->Demographic()->SupplementalInformation();
    // One field per name in the order given, so the list must be the one the header was built
    // from.
    for (const QString &name : supplementalNames)
        line.Quoted(info.getValueByName(name));
    return line.Line();
}

void ExportRecords(const QString &fileName, const std::vector<TSpirometryRecordContainer *> &records,
                   IWaitBar *waitBar)
{
    const QStringList names = SupplementalNames(records);
    QStringList lines{RecordExportHeader(names)};
    // Declared before the loop so that the hourglass and the wait bar last until the file is
    // written, and are also taken down when something raises. The bar, declared later, ends first.
    const TBusyCursor busy;
    const TWaitBarRun wait(waitBar, int(records.size()));
    for (const TSpirometryRecordContainer *record : records) {
        // Tested between records only, so a cancelled export holds whole lines. Cancelling before
        // the first record still writes a file, with just the header.
        if (waitBar && waitBar->Cancelled())
            break;
        // Freed at the end of each pass, so no more than one calculation of this loop is held at a
        // time, however many records are exported.
        const std::unique_ptr<TCalculateTelvo2bScore> calculation = CalculateForExport(*record);
        lines << RecordExportLine(*record, *calculation, names);
        if (waitBar)
            waitBar->StepIt();
    }
    // Reached after a cancel too. An exception in the loop skips it, and as nothing has been
    // written before this point, no partial file can result.
    SaveCSVLines(fileName, lines);
}
