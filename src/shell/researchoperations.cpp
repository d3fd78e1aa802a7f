/*
 * Works on many records at once: gathers and spreads interpretation settings, tidies markers,
 * fills spreadsheets and writes calculation figures to text files. The batch edits skip read-only
 * records, and the exports read through Locked(). OpenSpreadsheet gives a hidden program, which
 * WritePrePostShift and WriteResearchWorkbook fill and then make visible. The research workbook
 * combines each patient's records, cuts the result into three date ranges and gives each range its
 * own block of columns, so headings and column numbers must change together.
 */
#include "shell/researchoperations.h"

#include "analysis/ucalcobjects.h"
#include "analysis/ucalcobjects_dumps.h"
#include "analysis/ucalcobjects_fromwakingbyshift.h"
#include "analysis/ucalcobjects_hourlybyshift.h"
#include "analysis/ucalcobjects_shiftdata.h"
#include "analysis/ucombineandsplit.h"
#include "analysis/uinterpobjects_shift.h"
#include "foundation/brackets.h"
#include "foundation/fileio.h"
#include "foundation/jarnmath_regression.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_customtimelines.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timeline.h"
#include "record/uobjects_workexposures.h"
#include "shell/shellquestions.h"

#include <cmath>

namespace {

constexpr qint64 MsPerDay = 86400000;

// The time from a to b in whole milliseconds, so that a limit is not missed by a rounding error.
qint64 MillisecondsBetween(TDateTime a, TDateTime b)
{
    // Each time is rounded before the subtraction. As fractions of a day 06:30 and 07:00 can
    // differ by slightly less than 1/48; rounded they are 23400000 and 25200000 ms after midnight,
    // exactly 1800000 apart. The result is negative when b comes before a.
    return std::llround(b * MsPerDay) - std::llround(a * MsPerDay);
}

TelvoEventTypes EventsOf(TelvoEventType type)
{
    TelvoEventTypes events;
    events.set(type);
    return events;
}

bool Editable(const TSpirometryRecordContainer &record)
{
    return !record.Locked()->IsReadOnly();
}

} // namespace

std::unique_ptr<TInterpretationContainer>
CollectWorkExposures(const std::vector<TSpirometryRecordContainer *> &records)
{
    auto settings = std::make_unique<TInterpretationContainer>();
    TWorkExposureList &collected = *settings->Editable()->WorkExposures();
    // The read view of the same settings that collected adds to, so an exposure taken from one
    // record is found when a later record brings it again, and the one met first stays.
    const TWorkExposureListReadOnly &known = *settings->Locked()->WorkExposures();
    for (const TSpirometryRecordContainer *record : records) {
        const TWorkExposureListReadOnly &exposures =
            *record->Locked()->Demographic()->Interpretation()->WorkExposures();
        for (int i = 0; i < exposures.Count(); ++i) {
            const TWorkExposureReadOnly *exposure = exposures.getWorkExposureReadOnly(i);
            if (known.IndexOf(exposure) < 0)
                collected.Add(exposure->Description(), exposure->Included(), exposure->Colour());
        }
    }
    return settings;
}

// Each record keeps its own exposures, so a union made by CollectWorkExposures is not spread over
// all of them. Read-only records are passed over without a message.
void SetInterpretationKeepingExposures(const std::vector<TSpirometryRecordContainer *> &records,
                                       const TInterpretationReadOnly &settings)
{
    for (TSpirometryRecordContainer *record : records)
        if (Editable(*record))
            record->Editable()->Demographic()->setInterpretationKeepWorkExposures(settings);
}

void TidyAllStartsAndEnds(const std::vector<TSpirometryRecordContainer *> &records)
{
    for (TSpirometryRecordContainer *record : records)
        if (Editable(*record))
            record->Editable()->TidyMarkersAtStartAndEnd();
}

// Walks the timeline shift by shift. A shift gives a row only when the last reading before its
// start comes after the last waking and at least 30 minutes before work, and the last reading
// before its end is at least 4 hours into work. Waking 05:30, reading 06:15, start 07:00, reading
// 13:30 and end 14:00 give a row, with 45 minutes and 6.5 hours.
std::vector<TPrePostShiftRow> PrePostShiftRows(const TSpirometryRecordReadOnly &record)
{
    const TSpirometryListReadOnly &timeline = *record.Timeline();
    const auto time = [&timeline](int i) { return timeline.getSpirometryReadOnly(i)->DateTime(); };
    const auto pef = [&timeline](int i) {
        return timeline.getSpirometryReadOnly(i)->AsReading()->getValue(ortPEF);
    };
    std::vector<TPrePostShiftRow> rows;
    int from = -1;
    for (;;) {
        const int start = timeline.NextEvent(EventsOf(oeStartWork), from);
        if (start < 0)
            break;
        // Only the reading nearest the start counts. With readings at 06:00 and 06:45 before a
        // 07:00 start the shift is dropped; the one at 06:00 is not tried.
        const int pre = timeline.PreviousEvent(EventsOf(oeReading), start);
        const int wake = timeline.PreviousEvent(EventsOf(oeWakeUp), start);
        const int end = timeline.NextEvent(EventsOf(oeEndWork), start);
        // A shift without an end cannot be measured, and no later start can have an end either, so
        // the walk stops.
        if (end < 0)
            break;
        // Set before the tests, so that a rejected shift also moves the search on; otherwise the
        // continue below would find the same start forever. Further starts before this end are
        // stepped over.
        from = end;
        // When no reading was taken during work this finds one from before the start, or none. The
        // first gives a negative span, which the 4-hour test rejects.
        const int post = timeline.PreviousEvent(EventsOf(oeReading), end);
        // A shift with no waking before it is accepted, but a reading at the very moment of waking
        // is not. Both time limits are inclusive: exactly 30 minutes and exactly 4 hours pass.
        if (pre < 0 || (wake >= 0 && time(pre) <= time(wake)) || post < 0 ||
            MillisecondsBetween(time(pre), time(start)) < 30 * 60 * 1000 ||
            MillisecondsBetween(time(start), time(post)) < 4 * 60 * 60 * 1000)
            continue;
        rows.push_back({ShiftTypeOfSpan(time(end), time(start)), time(start), time(pre), pef(pre), time(end),
                        time(post), pef(post)});
    }
    return rows;
}

std::unique_ptr<ISpreadsheetProgram> OpenSpreadsheet(const TProgramOptions &options)
{
    std::unique_ptr<ISpreadsheetProgram> sheet;
    try {
        sheet = options.CreateExcelComObject();
        sheet->Open();
        sheet->setVisible(false);
    } catch (const Exception &error) {
        // Null when creating the program failed. One that was created but did not open is shown
        // rather than left hidden.
        if (sheet)
            sheet->setVisible(true);
        throw Exception(QStringLiteral("Error opening Excel ") + error.Message());
    }
    return sheet;
}

void WritePrePostShift(ISpreadsheetProgram &sheet, const std::vector<TSpirometryRecordContainer *> &records)
{
    sheet.NewWorkbook({QStringLiteral("Pre Post Shift")});
    const QStringList headings{"Surname",
                               "First name",
                               "Patient ID",
                               "Shift",
                               "Start work Time",
                               "Pre shift reading time",
                               "Pre shift PEF",
                               "End work Time",
                               "Post shift reading time",
                               "Post shift reading"};
    for (int c = 0; c < headings.size(); ++c)
        sheet.setCell(1, c + 1, headings[c]);
    // Counts on across all records, so the shifts follow one another without gaps and a record
    // with no accepted shift leaves no empty row.
    int row = 2;
    for (const TSpirometryRecordContainer *record : records) {
        const TDemographicReadOnly &patient = *record->Locked()->Demographic();
        for (const TPrePostShiftRow &shift : PrePostShiftRows(*record->Locked())) {
            sheet.setCell(row, 1, patient.FamilyName());
            sheet.setCell(row, 2, patient.FirstName());
            sheet.setCell(row, 3, patient.ID());
            sheet.setCell(row, 4, ShiftTypeToString(shift.Shift));
            sheet.setCellDT(row, 5, shift.StartWork);
            sheet.setCellDT(row, 6, shift.PreShiftTime);
            sheet.setCellE(row, 7, shift.PreShiftPEF);
            sheet.setCellDT(row, 8, shift.EndWork);
            sheet.setCellDT(row, 9, shift.PostShiftTime);
            sheet.setCellE(row, 10, shift.PostShiftPEF);
            ++row;
        }
    }
    sheet.setVisible(true);
}

namespace {

// The period list in ResearchHeadings must have exactly this many entries. WritePeriod starts
// block k at column 23k + 3, that is 3, 26 and 49; the last block ends at 71, and
// WriteSupplementalColumns goes on at 72.
constexpr int PeriodColumns = 23;

// Two patient columns, three blocks of 23 and eight closing columns make 79. The trailing space in
// each period heading parts it from the number, as in "Start Date 1".
QStringList ResearchHeadings()
{
    QStringList headings{QStringLiteral("Patient Name"), QStringLiteral("PID")};
    const QStringList period{"Start Date ",   "End Date ",     "Opinion ",     "Positive ",    "Telvo 2b ",
                             "Ostik Abs ",    "Ostik Pred ",   "Day ",         "Aft ",         "Night ",
                             "Day FW ",       "Aft FW ",       "Night FW ",    "All ",         "Rest ",
                             "Work ",         "DV Abs ",       "Rest DV Abs ", "Work DV Abs ", "DV Pred ",
                             "Rest DV Pred ", "Work DV Pred ", "Notes "};
    for (int k = 1; k <= 3; ++k)
        for (const QString &heading : period)
            headings << heading + QString::number(k);
    headings << QStringLiteral("Patient Screen") << QStringLiteral("Pre Post Cleaning")
             << QStringLiteral("Pre Post RPE") << QStringLiteral("Pre Cleaning Post RPE")
             << QStringLiteral("Supp Comments") << QStringLiteral("Opinions")
             << QStringLiteral("Record Comments") << QStringLiteral("Record Screen");
    return headings;
}

struct TStudyPatient
{
    QString Name;
    QString ID;
};

std::vector<TStudyPatient> StudyPatients(const std::vector<TSpirometryRecordContainer *> &records)
{
    std::vector<TStudyPatient> patients;
    for (const TSpirometryRecordContainer *record : records) {
        const QString name = record->Locked()->Demographic()->PatientName();
        const QString id = record->Locked()->Demographic()->ID();
        const bool known = std::any_of(patients.begin(), patients.end(), [&](const TStudyPatient &p) {
            return p.Name.compare(name, Qt::CaseInsensitive) == 0 &&
                   p.ID.compare(id, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            patients.push_back({name, id});
    }
    return patients;
}

// An empty group gives NAN rather than zero, so SetNumber leaves the cell blank and nobody reads
// it as a mean of 0.
long double MeanOf(const TExtendedMaxMinMeanTotalSDReadOnly &values)
{
    return values.Count() > 0 ? values.Mean() : NAN;
}

// A number cell only for a figure that was worked out.
void SetNumber(ISpreadsheetProgram &sheet, int row, int column, long double value)
{
    if (std::isfinite(value))
        sheet.setCellE(row, column, value);
}

// Fills the block of period k, counted from 0: dates, opinion and verdict in b + 3 to b + 6, 18
// figures in b + 7 to b + 24 and a note in b + 25. The calculation may be null; dates and opinions
// are still written, as they come from the part itself.
void WritePeriod(ISpreadsheetProgram &sheet, int row, int k, const TSpirometryRecordReadOnly &part,
                 const TCalculateTelvo2bScore *calculation)
{
    const int b = PeriodColumns * k;
    sheet.setCellDT(row, b + 3, part.Timeline()->StartDate());
    sheet.setCellDT(row, b + 4, part.Timeline()->EndDate());
    const TExpertScore opinion = part.Opinions()->MostPositive();
    sheet.setCell(row, b + 5, ExpertScoreToString(opinion));
    // The middle score es5050 counts as positive too; every other value is written as Negative.
    const bool positive = opinion == es5050 || opinion == esProbable || opinion == esYes;
    sheet.setCell(row, b + 6, positive ? QStringLiteral("Positive") : QStringLiteral("Negative"));
    // A part whose calculation failed shows no figures.
    if (calculation && calculation->DataValid()) {
        const TAveragePefByHourByShiftReadOnly &hours = *calculation->AverageHour();
        const TAveragePefByHourFromWakingByShiftReadOnly &fromWake = *calculation->AverageHourFromWake();
        const TShiftData &shifts = *calculation->AverageShift();
        // The order here is the column order and must follow the headings: Utilities2 lands under
        // "Telvo 2b" and MeanY, the tenth, under "All". One more figure would run into the note's
        // column.
        const long double figures[] = {calculation->Utilities2(),
                                       calculation->OstikWR(),
                                       calculation->OstikPredicted(),
                                       hours.DayRestAreas()->TotalArea(),
                                       hours.AfternoonRestAreas()->TotalArea(),
                                       hours.NightRestAreas()->TotalArea(),
                                       fromWake.DayRestAreas()->TotalArea(),
                                       fromWake.AfternoonRestAreas()->TotalArea(),
                                       fromWake.NightRestAreas()->TotalArea(),
                                       calculation->XYAnalysis()->MeanY(),
                                       MeanOf(*shifts.RestPef()),
                                       MeanOf(*shifts.WorkPef()),
                                       MeanOf(*shifts.DVsWholeRecord()->WholeRecord()),
                                       MeanOf(*shifts.DVsWholeRecord()->Rest()),
                                       MeanOf(*shifts.DVsWholeRecord()->Work()),
                                       MeanOf(*shifts.DVsPredicted()->WholeRecord()),
                                       MeanOf(*shifts.DVsPredicted()->Rest()),
                                       MeanOf(*shifts.DVsPredicted()->Work())};
        for (int i = 0; i < int(std::size(figures)); ++i)
            SetNumber(sheet, row, b + 7 + i, figures[i]);
    }
    if (part.Opinions()->Count() > 1)
        sheet.setCell(row, b + 25, QStringLiteral("Multiple Opinions"));
}

void WriteSupplementalColumns(ISpreadsheetProgram &sheet, int row, const TSpirometryRecordReadOnly &combined,
                              const QString &screenNotes)
{
    const TJarnStringListReadOnly &info = *combined.Demographic()->SupplementalInformation();
    sheet.setCell(row, 72, info.getValueByName(QStringLiteral("p051 Patient Screen")));
    sheet.setCell(row, 73, info.getValueByName(QStringLiteral("p051 Pre Post Cleaning")));
    sheet.setCell(row, 74, info.getValueByName(QStringLiteral("p051 Pre Post RPE")));
    QString preCleaning = info.getValueByName(QStringLiteral("p051 Pre Cleaning / Post RPE"));
    // The value can stand under either of two spellings of the name; the one with the slash wins
    // when both are filled.
    if (preCleaning.isEmpty())
        preCleaning = info.getValueByName(QStringLiteral("p051 Pre Cleaning Post RPE"));
    sheet.setCell(row, 75, preCleaning);
    QString others;
    // This name may occur more than once, so the whole list is walked and each value is joined on.
    for (int i = 0; i < info.Count(); ++i)
        if (info.getName(i) == QStringLiteral("p051 Other"))
            others += info.getValue(i) + QStringLiteral(" | ");
    const auto quoted = [](const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
    sheet.setCell(row, 76, quoted(others));
    QString opinions;
    for (const QString &line : combined.OpinionStrings())
        opinions += line + QStringLiteral("\r\n");
    sheet.setCell(row, 77, quoted(opinions));
    sheet.setCell(row, 78, quoted(combined.Comments()->Text()));
    sheet.setCell(row, 79, screenNotes);
}

void WriteStudyPatient(ISpreadsheetProgram &sheet, int row, const TStudyPatient &patient,
                       const std::vector<TSpirometryRecordContainer *> &allRecords)
{
    sheet.setCell(row, 1, patient.Name);
    sheet.setCell(row, 2, patient.ID);
    const std::unique_ptr<IProcessUserMessage> popups = ShellQuestions().NewPopupSink();
    TCombineAndSplitRecords combiner(*popups);
    QString screenNotes;
    int added = 0;
    for (const TSpirometryRecordContainer *record : allRecords) {
        const TSpirometryRecordReadOnly &view = *record->Locked();
        if (view.Demographic()->PatientName() != patient.Name || view.Demographic()->ID() != patient.ID)
            continue;
        // A record with text under this name is left out of the combination: its text goes to the
        // notes in column 79 and its readings reach no period.
        const QString screen = view.Demographic()->SupplementalInformation()->getValueByName(
            QStringLiteral("p051 Record Screen"));
        if (!screen.isEmpty()) {
            screenNotes += screen + QStringLiteral(" | ");
            continue;
        }
        combiner.addRecordToCombine(&view);
        ++added;
    }
    if (added > 0) {
        combiner.Combine();
        const TSpirometryRecordReadOnly &combined = *combiner.Combined();
        const TDateTime august23 = EncodeDate(2004, 8, 23);
        const TDateTime december8 = EncodeDate(2004, 12, 8);
        TDateTime firstFrom = combined.Timeline()->StartDateTime() - OneSecond;
        // Keeps the first range from starting after its end. A record that begins on 1 September
        // 2004 would do so; its first range then starts one second before 23 August, and the later
        // periods keep their numbers.
        if (firstFrom > august23)
            firstFrom = august23 - OneSecond;
        TDateTime lastTo = combined.Timeline()->EndDateTime() - OneSecond;
        if (lastTo < december8)
            lastTo = december8 + OneSecond;
        // Starts and ends pair up by position: up to 23 August, 17 September to 1 December, and
        // from 8 December 2004. Readings in the gaps, such as one on 5 September, belong to no
        // period.
        combiner.Split({firstFrom, EncodeDate(2004, 9, 17), december8},
                       {august23, EncodeDate(2004, 12, 1), lastTo});
        for (int k = 0; k < 3 && k < combiner.Splut()->Count(); ++k) {
            const TSpirometryRecordReadOnly &part = *combiner.Splut()->getSpirometryRecordReadOnly(k);
            // An empty period leaves its block blank without moving the next one, because the
            // column offset comes from k.
            if (part.Timeline()->Count() == 0)
                continue;
            // There may be fewer calculations than parts; for a missing one WritePeriod leaves out
            // the figures.
            const TCalculateTelvo2bScore *calculation =
                k < combiner.SplutData()->Count() ? combiner.SplutData()->getByIndex(k) : nullptr;
            WritePeriod(sheet, row, k, part, calculation);
        }
    }
    WriteSupplementalColumns(sheet, row, *combiner.Combined(), screenNotes);
}

} // namespace

// The list records decides only which patients get a row; their readings come from allRecords, so
// a patient chosen through one record is shown with the others as well.
void WriteResearchWorkbook(ISpreadsheetProgram &sheet,
                           const std::vector<TSpirometryRecordContainer *> &records,
                           const std::vector<TSpirometryRecordContainer *> &allRecords)
{
    sheet.NewWorkbook({QStringLiteral("Data")});
    const QStringList headings = ResearchHeadings();
    for (int c = 0; c < headings.size(); ++c)
        sheet.setCell(1, c + 1, headings[c]);
    const std::vector<TStudyPatient> patients = StudyPatients(records);
    for (size_t i = 0; i < patients.size(); ++i)
        WriteStudyPatient(sheet, int(i) + 2, patients[i], allRecords);
    sheet.setVisible(true);
}

// Adds three custom timelines and then, for each day covered, 24 random values to each of three
// timelines, 72 a day. The bracket lasts until the function returns, so all changes fall within
// it.
void AddDebugValues(TSpirometryRecordContainer &record, const TRandomFraction &random)
{
    TSpirometryRecord &editable = *record.Editable();
    const TUpdateBracket updates(editable);
    const struct
    {
        const char *Description;
        int Red, Green, Blue;
    } timelines[] = {
        {"cough", 204, 153, 255}, {"wheeze", 153, 204, 255}, {"shortness of breath", 255, 204, 255}};
    for (const auto &timeline : timelines) {
        auto container = std::make_unique<TCustomTimelineContainer>(
            QString::fromLatin1(timeline.Description), 0, 100,
            TColor(timeline.Red | timeline.Green << 8 | timeline.Blue << 16));
        editable.Demographic()->CustomTimelines()->Add(container);
    }
    // Both ends are cut to midnight before any value is added, and the last day is left out. A
    // record from 3 March 10:00 to 5 March 09:00 gets values on 3 and 4 March; one that starts and
    // ends on the same day gets none.
    const TDateTime first = std::floor(record.StartDateTime());
    const TDateTime last = std::floor(record.EndDateTime());
    for (TDateTime day = first; day < last; day += 1) {
        for (int n = 0; n < 24; ++n) {
            for (int custom = 0; custom < 3; ++custom) {
                // Time and value are drawn in separate statements, which fixes the order of the
                // draws, so a repeatable random source gives the same values again.
                const TDateTime when = day + random();
                const float value = float(random() * 100);
                editable.Timeline()->AddCustom(custom, value, when);
            }
        }
    }
}

QString CalculationDumpCaption(TCalculationDump dump)
{
    switch (dump) {
    case cdDayMinMeanMax:
        return QStringLiteral("Dump day min, max means");
    case cdPeriodMinMeanMax:
        return QStringLiteral("Dump period min, max means");
    case cdScoreData:
        return QStringLiteral("Dump score data");
    case cdDiurnalVariations:
        return QStringLiteral("Dump DV's");
    case cdHourlyPEFs:
        return QStringLiteral("Dump Hourly PEFs");
    case cdPEFsByDayOfPeriod:
        return QStringLiteral("Dump Pefs by day of period");
    case cdNumberPreference:
        return QStringLiteral("Dump Number Preference");
    }
    return {};
}

// Calculates the record afresh with the settings it holds. The result is tested before the file is
// opened, so a failed calculation throws and leaves an existing file as it was.
void DumpRecord(const TSpirometryRecordContainer &record, TCalculationDump dump, const QString &fileName)
{
    const std::unique_ptr<IProcessUserMessage> popups = ShellQuestions().NewPopupSink();
    const std::unique_ptr<TCalculateTelvo2bScore> calculation =
        CalculateRecord(*record.Locked(), *record.Locked()->Demographic()->SolarInterpretation(), *popups);
    // The figures of a calculation that failed mean nothing.
    if (!calculation->DataValid())
        throw Exception(QStringLiteral("The record could not be calculated"));
    using TDump = void (*)(TTextFile &, const TCalculateTelvo2bScore &);
    // Indexed by the value of dump, so the entries must stand in the order of the enumeration; a
    // new kind needs an entry here as well as a caption in CalculationDumpCaption.
    const TDump dumps[] = {DumpDayMinMeanMax,     DumpPeriodMinMeanMax, DumpScoreData,
                           DumpDiurnalVariations, DumpHourlyPEFs,       DumpPEFsByDayOfPeriod,
                           DumpNumberPreference};
    TTextFile file;
    OpenTextForWrite(file, fileName);
    dumps[dump](file, *calculation);
    file.Close();
}
