/*
 * Turns a meter worksheet into one spirometry record. ReadSheet checks that cell A1 marks the
 * sheet as the expected kind, fills the header and passes the rows to ReadBlows, which gathers
 * neighbouring rows of one date and time in a TBlowGroup and adds a reading when the group ends.
 * The record is built apart from the caller's list and joins it only when the whole sheet has been
 * read. Failures end up as messages with an error status, while a reading that the record refuses
 * costs only that reading.
 */
#include "integration/umicromedical.h"

#include "foundation/brackets.h"
#include "foundation/dates.h"
#include "foundation/jarnmath.h"
#include "foundation/mainformservices.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/waitbar.h"
#include "integration/lotusworksheet.h"
#include "integration/udatabaseconversion.h"
#include "record/uobjects_record.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

constexpr int FirstBlowRow = 6;
enum TBlowColumn
{
    bcDate = 1,
    bcTime = 2,
    bcFEV1 = 4,
    bcFVC = 5,
    bcPEF = 6
};
// The meter software gives FEV1 and PEF per second; readings hold them per minute.
constexpr long double PerMinute = 60;
constexpr int WaitBarSteps = 24;
// The blow count is passed to the record as a uint8_t, so 255 is the largest it can carry.
constexpr int MaxBlows = std::numeric_limits<uint8_t>::max();

const QString ErrorStatus = QStringLiteral("error");

void Fail(IProcessUserMessage &sink, const QString &text)
{
    sink.processUserMessage(QString(), text, QString());
    sink.addStatus(ErrorStatus);
}

// The date-time of the row is its date plus its time; its numbers count 0 where a cell holds none.
struct TBlowRow
{
    TDateTime DateTime = 0;
    QString FEV1Text, FVCText, PEFText;
    long double FEV1 = 0, FVC = 0, PEF = 0;
};

// Catches the exception of a cell without a number, so that one empty or textual cell does not end
// the import. The row still counts as a blow, with 0 for that value.
long double NumberOrZero(IWorksheetCells &sheet, int row, int column)
{
    try {
        return sheet.getCellE(row, column);
    } catch (const Exception &) {
        return 0;
    }
}

TBlowRow ReadRow(IWorksheetCells &sheet, int row)
{
    TBlowRow blow;
    // The whole days of the date and the day fraction of the time add up: a date plus 0.5 is noon
    // of that day. Two rows belong together only if these sums are exactly equal.
    blow.DateTime = sheet.getCellDT(row, bcDate) + sheet.getCellDT(row, bcTime);
    blow.FEV1Text = sheet.getCell(row, bcFEV1);
    blow.FVCText = sheet.getCell(row, bcFVC);
    blow.PEFText = sheet.getCell(row, bcPEF);
    blow.FEV1 = NumberOrZero(sheet, row, bcFEV1);
    blow.FVC = NumberOrZero(sheet, row, bcFVC);
    blow.PEF = NumberOrZero(sheet, row, bcPEF);
    return blow;
}

// The blows of one date and time, with the best of each value.
class TBlowGroup
{
public:
    // A date-time of 0 means that no group has been started. Close leaves the date-time as it is,
    // so a closed group still counts as open until Start replaces it.
    bool Open() const { return FDateTime != 0; }
    TDateTime DateTime() const { return FDateTime; }

    // Begins a new group in the same object: the three statistics are initialised again, so no
    // value of the group before carries over. The order is Start, then Add per row, then Close.
    void Start(TDateTime dateTime, int row)
    {
        FDateTime = dateTime;
        FRow = row;
        for (const TExtendedMaxMinMeanTotalSDContainer *values : {&FPEF, &FFEV1, &FFVC})
            values->Editable()->Initialise();
    }
    // Updates all three statistics for each row, so their counts stay equal and Close can take the
    // number of blows from PEF alone. FVC is a volume and is not scaled; a PEF of 7.5 per second
    // becomes 450 per minute.
    void Add(const TBlowRow &blow)
    {
        FPEF.Editable()->Update(blow.PEF * PerMinute);
        FFEV1.Editable()->Update(blow.FEV1 * PerMinute);
        FFVC.Editable()->Update(blow.FVC);
    }
    // Adds the group's reading to the record. A reading holds at most 255 blows: a longer group keeps
    // that count, its best values from every row and a line in the sink. A reading the record refuses
    // (a date it cannot keep) is left out with a line naming its first row; the sheet goes on.
    void Close(TSpirometryRecord &record, IProcessUserMessage &sink)
    {
        // The statistics are finalised before their count and maxima are read below.
        for (const TExtendedMaxMinMeanTotalSDContainer *values : {&FPEF, &FFEV1, &FFVC})
            values->Editable()->Finalise();
        const int blows = FPEF.Locked()->Count();
        if (blows > MaxBlows)
            sink.processUserMessage(
                QString(),
                QStringLiteral("The blow group at %1 has %2 blows; its reading counts %3.")
                    .arg(DateTimeToDMYHMS(FDateTime))
                    .arg(blows)
                    .arg(MaxBlows),
                QString());
        try {
            // The three maxima may come from different blows. Values and types are matched by
            // position, PEF, FEV1, FVC, so both lists must keep the same order. The count is
            // limited before the cast, as 256 would otherwise wrap to 0.
            record.Timeline()->AddReading(
                FDateTime,
                {float(FPEF.Locked()->Max()), float(FFEV1.Locked()->Max()), float(FFVC.Locked()->Max())},
                uint8_t(std::min(blows, MaxBlows)), {ortPEF, ortFEV1, ortFVC}, {});
        } catch (const Exception &e) {
            sink.processUserMessage(QString(),
                                    QStringLiteral("The blow group from row %1 has been left out: %2")
                                        .arg(QString::number(FRow), e.Message()),
                                    QString());
        }
    }

private:
    TDateTime FDateTime = 0;
    int FRow = 0;
    TExtendedMaxMinMeanTotalSDContainer FPEF, FFEV1, FFVC;
};

// Goes down the sheet until a blank row, closing a group when the date-time changes. With rows at
// 10:00, 10:00 and 10:15, the third row closes a reading of two blows and starts the next group.
// Only neighbouring rows are joined: a date-time that returns after another one makes a second
// reading.
void ReadBlows(IWorksheetCells &sheet, TSpirometryRecord &record, IProcessUserMessage &sink,
               TWaitBarInUse &bar)
{
    TBlowGroup group;
    for (int row = FirstBlowRow;; ++row) {
        const TBlowRow blow = ReadRow(sheet, row);
        // The sheet gives no row count, so the first row without date-time and values marks the
        // end. A row that holds any one of them is still read.
        if (blow.DateTime == 0 && blow.FEV1Text.isEmpty() && blow.FVCText.isEmpty() && blow.PEFText.isEmpty())
            break;
        // A timed-out blow is passed over before the grouping, so it neither starts a group nor
        // adds to its count.
        if (blow.FEV1Text == QStringLiteral("Timeout"))
            continue;
        // A row without a date-time does not start a group; its values go to the current one.
        if (blow.DateTime != 0 && blow.DateTime != group.DateTime()) {
            if (group.Open()) {
                group.Close(record, sink);
                bar.StepIt();
            }
            group.Start(blow.DateTime, row);
        }
        group.Add(blow);
    }
    // No later row closes the last group, so it is closed here. A sheet without blows has no
    // group, and its record is still handed over, without readings.
    if (group.Open())
        group.Close(record, sink);
}

// Answers false when the sheet is not a Micro Medical one.
bool ReadSheet(const QString &filename, IWorksheetCells &sheet, TSpirometryRecord &record,
               IProcessUserMessage &sink)
{
    if (!sheet.StandardOpen(filename))
        throw EInOutError(QStringLiteral("%1 cannot be opened").arg(filename));
    const QString unitIDPrefix = QStringLiteral("Unit ID:");
    // Checked before the record is touched, so a foreign sheet leaves it unchanged.
    if (!sheet.getCell(1, 1).startsWith(unitIDPrefix)) {
        Fail(sink, QStringLiteral("Cell 'A1' does not contain the text 'Unit ID:'"));
        return false;
    }
    const TUpdateBracket updates(record);
    TWaitBarInUse bar(GetSingleWaitBar(), WaitBarSteps, false, false);
    QFileInfo file(filename);
    // Only the last suffix is replaced: "/data/a.b.WK1" becomes "/data/a.b.TD1". The worksheet's
    // own name is kept in the header by the next line.
    record.setFilename(file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".TD1"));
    record.VHeader()->setConvertedFromFilename(filename);
    bar.StepIt();
    TDemographic &header = *record.Demographic();
    // From the 10th character: the prefix and one blank.
    header.setID(sheet.getCell(1, 1).mid(unitIDPrefix.size() + 1));
    bar.StepIt();
    header.setMeterType(omOtherLinear);
    header.setMeterName(QStringLiteral("Micro Medical"));
    header.splitAndSetNames(sheet.getCell(3, 1).trimmed());
    // Runs after the identifier and names are set, since it works on what the header holds by
    // then.
    LeaveOutNonXMLCharacters(header, &sink);
    bar.StepIt();
    ReadBlows(sheet, record, sink, bar);
    return true;
}

} // namespace

TSpirometryRecordContainer *TMicroMedical::AddFromMicroMedicalWK1(const QString &filename,
                                                                  TReadRecords &EnterInto,
                                                                  IProcessUserMessage &messageprocessor,
                                                                  IWorksheetCells &Prog)
{
    try {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        // ReadSheet has already reported the reason when it answers false, so no second message is
        // sent.
        if (!ReadSheet(filename, Prog, *record->Editable(), messageprocessor))
            return nullptr;
        EnterInto.push_back(std::move(record));
        // Taken from the list, because the local pointer is empty after the move.
        return EnterInto.back().get();
    } catch (const Exception &e) {
        Fail(messageprocessor, QStringLiteral("Unexpected Error: ") + e.Message());
        return nullptr;
    }
}

void ReadMicroMedicalWK1(const QString &fileName, IProcessUserMessageNestable &sink, TReadRecords &records)
{
    // The reader lives for this call only. The answer is not needed here, as failures have gone to
    // the sink and the record to the list.
    TLotusWorksheetReader reader;
    TMicroMedical().AddFromMicroMedicalWK1(fileName, records, sink, reader);
}
