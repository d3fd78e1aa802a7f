/*
 * Converts a patient file and a session file, joined by patient ID, into records. Run first builds
 * a record for each patient line, then asks which patients to open, and reads the sessions only
 * after that choice. A record's sink doubles as its mark of being chosen: MarkChosen sets it,
 * ReadSession sends complaints to it and HandOver passes on only records that have one. Convert
 * collects the result in a list of its own, so the caller's list changes only after everything has
 * succeeded.
 */
#include "integration/uminiwrightdigital.h"

#include "foundation/brackets.h"
#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/choosepatients.h"
#include "integration/meterimport.h"
#include "integration/udatabaseconversion.h"
#include "record/uobjects_record.h"

#include <QStringList>

#include <optional>

namespace {

QStringList ReadLinesOrRaise(const QString &fileName)
{
    QStringList lines;
    if (!ReadTextLines(fileName, lines))
        throw Exception(UnableToOpenText(fileName));
    return lines;
}

// Answers an empty string for a field beyond the end, so a short line reads as one with empty
// fields instead of indexing out of range.
QString FieldOf(const QStringList &fields, int i)
{
    return i < fields.size() ? fields[i] : QString();
}

void ReadPatient(const QStringList &fields, TDemographic &header)
{
    header.setMeterType(omMiniWrightDigital);
    header.setID(FieldOf(fields, 0));
    header.setFamilyName(FieldOf(fields, 1));
    header.setFirstName(FieldOf(fields, 2));
    TDateTime dob = 0;
    // A date that cannot be read leaves the date of birth unset; the patient is still taken.
    if (ReadMeterDate(FieldOf(fields, 3), dob))
        header.setDOB(dob);
    // A line without this field leaves the sex as the new record has it, whereas an empty or
    // unexpected field sets it to unknown.
    if (fields.size() > 4) {
        const QString sex = fields[4];
        header.setSex(sex == QStringLiteral("1")   ? tsFemale
                      : sex == QStringLiteral("0") ? tsMale
                                                   : tsUnknown);
    }
    bool isNumber = false;
    const int height = FieldOf(fields, 5).toInt(&isNumber);
    // The file holds whole centimetres and the record metres: "175" becomes 1.75. Text such as
    // "175.5" is no whole number and leaves the height unset.
    if (isNumber)
        header.setHeight(height / 100.0f);
}

class TMiniWrightDigitalConversion
{
public:
    TMiniWrightDigitalConversion(IProcessUserMessageNestable &sink) : FSink(sink) {}

    void Run(const QString &demographic, const QString &sessions, TReadRecords &records)
    {
        QStringList names;
        // The first line holds the column headings and is skipped; for an empty file mid(1) is
        // simply empty.
        for (const QString &line : ReadLinesOrRaise(demographic).mid(1)) {
            if (line.isEmpty())
                continue;
            const QStringList fields = ReadMeterFields(line);
            auto &converted = FRecords.emplace_back(std::make_unique<TConvertedRecord>());
            ReadPatient(fields, *converted->Record->Editable()->Demographic());
            // Each patient's name goes in, in file order, duplicates included.
            names << converted->Record->PatientName();
        }
        const std::optional<QStringList> chosen =
            ChooseRecordPatients(FSink, QStringLiteral("Convert from Mini Wright Digital"),
                                 QStringLiteral("Please choose the patients to open from this File"), names);
        // No value means that the user cancelled; the session file is then not even opened.
        if (!chosen)
            return;
        MarkChosen(*chosen);
        for (const QString &line : ReadLinesOrRaise(sessions).mid(1))
            if (!line.isEmpty())
                ReadSession(line);
        HandOver(records);
    }

private:
    // The records of the chosen names in file order, each with the child sink made for its name.
    void MarkChosen(QStringList chosen)
    {
        // Counts chosen records only, because the child sinks are numbered by choice and not by
        // line. With patients A, B and C, of whom A and C are chosen, A gets child 0 and C child
        // 1.
        int child = 0;
        for (const auto &converted : FRecords) {
            const qsizetype found = chosen.indexOf(converted->Record->PatientName());
            if (found < 0)
                continue;
            // Each chosen name is used up by one record. If two patients share a name and it was
            // chosen once, only the first in the file is marked; chosen twice, both are.
            chosen.removeAt(found);
            converted->Sink = FSink.getChildProcessorNestable(child++);
        }
    }

    // Searches all patients, chosen or not, so that ReadSession can tell an unknown ID from a
    // patient the user left out. Answers the first match in file order.
    TConvertedRecord *RecordOfID(const QString &id) const
    {
        for (const auto &converted : FRecords)
            if (converted->Record->Locked()->Demographic()->ID() == id)
                return converted.get();
        return nullptr;
    }

    void ReadSession(const QString &line)
    {
        const QStringList fields = ReadMeterFields(line);
        const QString id = FieldOf(fields, 0);
        TConvertedRecord *converted = RecordOfID(id);
        if (!converted) {
            FSink.processUserMessage(
                QString(), QStringLiteral("Reading found for unknown patient with ID: ") + id, QString());
            return;
        }
        // The patient is known but was not chosen, so the reading is passed over without a
        // message.
        if (!converted->Sink)
            return;
        TDateTime date = 0;
        TDateTime time = 0;
        double fev1 = 0;
        double pef = 0;
        // Stops at the first field that cannot be read; a missing field is empty and takes the
        // same path. FEV1 comes before PEF in the file, but the call below passes PEF first, to
        // match its list of types.
        bool added = ReadMeterDate(FieldOf(fields, 1), date) && ReadMeterTime(FieldOf(fields, 2), time) &&
                     ReadMeterNumber(FieldOf(fields, 3), fev1) && ReadMeterNumber(FieldOf(fields, 4), pef);
        if (added) {
            try {
                converted->Record->Editable()->AddReading({static_cast<float>(pef), static_cast<float>(fev1)},
                                                          date + time, {ortPEF, ortFEV1});
            } catch (const Exception &) {
                // A reading that the record refuses is reported like an unreadable one, with its
                // whole line, and the next line is read.
                added = false;
            }
        }
        if (!added)
            converted->Sink->processUserMessage(QString(), QStringLiteral("Invalid reading found: ") + line,
                                                QString());
    }

    // The chosen records; a record's sink is null while it is not chosen.
    void HandOver(TReadRecords &records)
    {
        for (auto &converted : FRecords)
            if (converted->Sink)
                ::HandOver(*converted, records);
    }

    IProcessUserMessageNestable &FSink;
    std::vector<std::unique_ptr<TConvertedRecord>> FRecords;
};

} // namespace

void TfMiniWrightDigital::Convert(const QString &demographic, const QString &sessions,
                                  IProcessUserMessageNestable &sink, TReadRecords &records)
{
    try {
        // Filled first and moved over only after Run returns, so an exception halfway appends
        // nothing to the caller's list.
        TReadRecords converted;
        TMiniWrightDigitalConversion(sink).Run(demographic, sessions, converted);
        for (auto &record : converted)
            records.push_back(std::move(record));
    } catch (const Exception &e) {
        sink.processUserMessage(QString(), QStringLiteral("Unexpected Error: ") + e.Message(), QString());
        throw;
    }
}
