/*
 * Builds CSV lines in one of three layouts and saves them. ExportBlowData starts with the header,
 * then calculates each record and adds its lines, and touches the file after the last record, so
 * an exception on the way leaves an existing file alone. The layouts per reading and per blow
 * follow the calculation's pseudo days and take readings that have a SolarReading, while the
 * summary reads the record's own timeline. The order of the fields in the line builders must match
 * BlowExportHeader column for column.
 */
#include "shell/csvexports.h"

#include "analysis/ucalcobjects.h"
#include "analysis/uinterpobjects_pseudodaylist.h"
#include "foundation/jarnmath.h"
#include "foundation/realtext.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/uobjects_demographic.h"
#include "record/uobjects_record.h"
#include "record/uobjects_timeline.h"
#include "shell/shellquestions.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

// Tied to the header, which names PEF1 to PEF5 and FEV11 to FEV15. Changing it alone would move
// the FEV1 values out of their columns.
constexpr int SlotsPerGroup = 5;

// The file name without folder and extension.
QString TXFName(const TSpirometryRecordContainer &record)
{
    // Just the last extension goes: "north.2.txf" gives "north.2".
    return QFileInfo(record.Locked()->Filename()).completeBaseName();
}

// ID, surname, first name, start and end date of the per-reading and per-blow lines, then the file.
QString PatientFields(const TSpirometryRecordContainer &record)
{
    const TDemographicReadOnly &patient = *record.Locked()->Demographic();
    // Fills the first six columns and ends with a comma, so that callers append the session date
    // directly.
    return patient.ID() + QStringLiteral(", ") + patient.FamilyName() + QStringLiteral(", ") +
           patient.FirstName() + QStringLiteral(", ") + CSVDate(record.StartDate()) + QStringLiteral(", ") +
           CSVDate(record.EndDate()) + QStringLiteral(", ") + TXFName(record) + QLatin1Char(',');
}

// Slot i holds blow i's value when the reading has that many blows.
QString BlowSlots(const TSpirometryBlowListReadOnly &blows, TDFReadingType type)
{
    QString fields;
    for (int i = 0; i < SlotsPerGroup; ++i) {
        // An unused slot still gets its comma. A reading with three blows gives three values and
        // two empty fields; a sixth blow is left out.
        if (i < blows.Count())
            fields += ExtendedText(blows.getReadOnly(i)->getValue(type));
        fields += QLatin1Char(',');
    }
    return fields;
}

void AddLinesPerReading(QStringList &lines, const TSpirometryRecordContainer &record,
                        const TCalculateTelvo2bScore &calculation)
{
    const QString patient = PatientFields(record);
    const TPseudoDayListReadOnly &days = *calculation.PseudoDays();
    int session = 0;
    for (int d = 0; d < days.Count(); ++d) {
        const TSpirometryListReadOnly &items = *days.getPseudoDayReadOnly(d)->Records();
        for (int i = 0; i < items.Count(); ++i) {
            const TSpirometryInterpretedReadingReadOnly *reading =
                items.getSpirometryReadOnly(i)->AsInterpretedReading();
            // Skipped items use up no session number, because the count goes up further down. A
            // day whose items are all skipped still takes its day number.
            if (!reading || !reading->SolarReading())
                continue;
            const TSpirometryBlowListReadOnly &blows = *reading->SolarReading()->Blows();
            // The day counts from 1, and the session number runs on across days. Two readings on
            // the first day and one on the second give day and session 1 and 1, 1 and 2, then 2
            // and 3.
            lines << patient + CSVDate(reading->DateTime()) + QLatin1Char(',') +
                         CSVTime(reading->DateTime()) + QLatin1Char(',') + QString::number(d + 1) +
                         QLatin1Char(',') + QString::number(++session) + QLatin1Char(',') +
                         BlowSlots(blows, ortPEF) + BlowSlots(blows, ortFEV1);
        }
    }
}

void AddLinesPerBlow(QStringList &lines, const TSpirometryRecordContainer &record,
                     const TCalculateTelvo2bScore &calculation)
{
    const QString patient = PatientFields(record);
    // The reading's running number within the record stands under "Day Number", as the program always
    // wrote it; studies built on these files expect it.
    int session = 0;
    for (const TSpirometryItemReadOnly *item : calculation.PseudoDays()->Linearlist()) {
        const TSpirometryInterpretedReadingReadOnly *reading = item->AsInterpretedReading();
        if (!reading || !reading->SolarReading())
            continue;
        // Counted before the test for two blows, so a reading with a single blow takes a number
        // but writes no line. Readings with 3, 1 and 2 blows appear as numbers 1 and 3.
        ++session;
        const TSpirometryBlowListReadOnly &blows = *reading->SolarReading()->Blows();
        if (blows.Count() < 2)
            continue;
        const QString start = patient + CSVDate(reading->DateTime()) + QLatin1Char(',') +
                              CSVTime(reading->DateTime()) + QLatin1Char(',') + QString::number(session) +
                              QLatin1Char(',');
        for (int b = 0; b < blows.Count(); ++b) {
            const TSpirometryBlowReadOnly &blow = *blows.getReadOnly(b);
            lines << start + QString::number(b) + QLatin1Char(',') + ExtendedText(blow.getValue(ortPEF)) +
                         QLatin1Char(',') + ExtendedText(blow.getValue(ortFEV1));
        }
    }
}

// The spread of one kind of blow value over a record's readings.
class TBlowSpread
{
public:
    TBlowSpread()
    {
        // Both collections are opened here, filled by AddReading and closed by Fields.
        FVariation.Editable()->Initialise();
        FMaxBlow.Editable()->Initialise();
    }
    // A reading with at least two blows of the value above 0 adds its largest and their variation.
    void AddReading(const TSpirometryBlowListReadOnly &blows, TDFReadingType type)
    {
        // Gathers the blows of this one reading. Just its maximum and its variation pass on to the
        // totals over the record.
        TExtendedMaxMinMeanTotalSDContainer reading;
        reading.Editable()->Initialise();
        for (int b = 0; b < blows.Count(); ++b) {
            const float value = blows.getReadOnly(b)->getValue(type);
            // Values of 0 or less do not count as blows: 450, 0 and 470 make two blows, with 470
            // the largest.
            if (value > 0)
                reading.Editable()->Update(value);
        }
        reading.Editable()->Finalise();
        // One blow has no spread. Leaving before both updates keeps the two collections at the
        // same count, which Fields relies on.
        if (reading.Locked()->Count() < 2)
            return;
        FMaxBlow.Editable()->Update(reading.Locked()->Max());
        FVariation.Editable()->Update(reading.Locked()->CoefficientOfVariance());
    }
    // Minimum, maximum and mean of the variation, then mean, SD and variation of the largest blows.
    // Without a reading of two blows there are no figures, and the fields stay empty.
    QString Fields()
    {
        // Closes the collections before their figures are read, so call Fields once, after the
        // last AddReading.
        FVariation.Editable()->Finalise();
        FMaxBlow.Editable()->Finalise();
        // Testing one collection is enough, since AddReading updates both or neither.
        const bool any = FVariation.Locked()->Count() > 0;
        const TExtendedMaxMinMeanTotalSDReadOnly &variation = *FVariation.Locked();
        const TExtendedMaxMinMeanTotalSDReadOnly &maxBlow = *FMaxBlow.Locked();
        QString fields;
        // The order is that of the header: three figures of the variation, then three of the
        // largest blow.
        for (const long double value : {variation.Min(), variation.Max(), variation.Mean(), maxBlow.Mean(),
                                        maxBlow.SD(), maxBlow.CoefficientOfVariance()}) {
            if (any)
                fields += ExtendedText(value);
            // Written even when there are no figures, so that six empty PEF fields still leave the
            // FEV1 figures in their own columns.
            fields += QStringLiteral(", ");
        }
        return fields;
    }

private:
    TExtendedMaxMinMeanTotalSDContainer FVariation;
    TExtendedMaxMinMeanTotalSDContainer FMaxBlow;
};

void AddSummaryLine(QStringList &lines, const TSpirometryRecordContainer &record)
{
    TBlowSpread pef;
    TBlowSpread fev1;
    const TSpirometryListReadOnly &timeline = *record.Locked()->Timeline();
    for (int i = 0; i < timeline.Count(); ++i) {
        const TSpirometryReadingReadOnly *reading = timeline.getSpirometryReadOnly(i)->AsReading();
        if (!reading)
            continue;
        // PEF and FEV1 are judged separately. A reading with three PEF values but one FEV1 value
        // above 0 counts for PEF alone.
        pef.AddReading(*reading->Blows(), ortPEF);
        fev1.AddReading(*reading->Blows(), ortFEV1);
    }
    const TDemographicReadOnly &patient = *record.Locked()->Demographic();
    // Without an entered date of birth the field stays empty, so the stored value does not appear
    // as if it were real.
    const QString dob = patient.DOBEntered() ? CSVDate(patient.DOB()) : QString();
    // Seven fields here, then six for PEF and six for FEV1, make the 19 columns of the header. The
    // file name comes first and the ID fourth, unlike in PatientFields.
    lines << QStringList{TXFName(record),
                         patient.FamilyName(),
                         patient.FirstName(),
                         patient.ID(),
                         CSVDate(record.StartDate()),
                         CSVDate(record.EndDate()),
                         dob}
                     .join(QLatin1Char(',')) +
                 QLatin1Char(',') + pef.Fields() + fev1.Fields();
}

} // namespace

QString CSVQuoted(const QString &text)
{
    QString inner = text;
    // Inner double quotes become single ones, so they cannot end the field early: the "old" file
    // is written as "the 'old' file".
    inner.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString CSVDate(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

QString CSVTime(TDateTime value)
{
    // Minutes are "nn", because "mm" stands for the month in these patterns.
    return FormatDateTime(QStringLiteral("hh:nn:ss"), value);
}

QString BlowExportHeader(TBlowExport kind)
{
    switch (kind) {
    case beOneLinePerReading:
        return QStringLiteral(
            "ID,Surname,First Name,Start Date,End Date,TXF,Session Date,Session Time,Day "
            "Number,Session Number,PEF1,PEF2,PEF3,PEF4,PEF5,FEV11,FEV12, FEV13, FEV14, FEV15");
    case beOneLinePerBlow:
        return QStringLiteral("ID,Surname,First Name,Start Date,End Date,TXF,Session Date,Session Time,Day "
                              "Number,Blow Number,PEF,FEV1");
    case beBlowSummary:
        return QStringLiteral(
            "TXF,Surname,First Name,Patient ID,Start Date,End Date,DOB,COV Blows PEF min,COV Blows PEF "
            "max,COV Blows PEF mean,Max Blow PEF mean,Max Blow PEF sd,Max Blow PEF COV,COV Blows FEV1 "
            "min,COV Blows FEV1 max,COV Blows FEV1 mean,Max Blow FEV1 mean,Max Blow FEV1 sd,Max Blow FEV1 "
            "COV");
    }
    // Reached just by a value outside the enumeration. With no default case above, a compiler can
    // warn when a new layout is left out.
    return {};
}

void AddBlowExportLines(TBlowExport kind, QStringList &lines, const TSpirometryRecordContainer &record,
                        const TCalculateTelvo2bScore &calculation)
{
    switch (kind) {
    case beOneLinePerReading:
        AddLinesPerReading(lines, record, calculation);
        return;
    case beOneLinePerBlow:
        AddLinesPerBlow(lines, record, calculation);
        return;
    case beBlowSummary:
        AddSummaryLine(lines, record);
        return;
    }
}

void SaveCSVLines(const QString &fileName, const QStringList &lines)
{
    // The UTF-8 byte-order mark lets spreadsheet programs recognise the encoding, so that accented
    // names read correctly.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // The lines go to a temporary file that replaces the target at commit, so a failed save keeps
    // the earlier file. A short write counts as a failure too.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

std::unique_ptr<TCalculateTelvo2bScore> CalculateForExport(const TSpirometryRecordContainer &record)
{
    // Each calculation gets its own sink, which is destroyed when this function returns.
    const std::unique_ptr<IProcessUserMessage> popups = ShellQuestions().NewPopupSink();
    return CalculateRecord(*record.Locked(), *record.Locked()->Demographic()->Interpretation(), *popups);
}

void ExportBlowData(TBlowExport kind, const QString &fileName,
                    const std::vector<TSpirometryRecordContainer *> &records)
{
    QStringList lines{BlowExportHeader(kind)};
    // The calculation is a temporary that lives to the end of this statement, long enough for the
    // lines to be built, and is freed before the next record. The pointers must not be null; an
    // empty list of records gives a file with just the header.
    for (const TSpirometryRecordContainer *record : records)
        AddBlowExportLines(kind, lines, *record, *CalculateForExport(*record));
    SaveCSVLines(fileName, lines);
}
