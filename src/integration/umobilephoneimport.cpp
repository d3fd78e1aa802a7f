/*
 * Imports readings from XML into a record that already exists. Both public functions run the same
 * importer and differ only in a TReadingsFile, which holds the text for an unreadable file and
 * whether notes are read. Run loads the document, deals with an error reply, then takes the
 * readings one by one in file order. A reading with bad content is reported and passed over, but
 * an exception while adding one ends the run without a summary.
 */
#include "integration/umobilephoneimport.h"

#include "foundation/uiusermessageprocessor.h"
#include "integration/meterimport.h"
#include "record/uobjects_record.h"

#include <pugixml.hpp>

namespace {

struct TReadingsFile
{
    // Builds the message shown when the file cannot be loaded as XML.
    QString (*UnreadableText)(const QString &fileName);
    bool Notes;
};

QString UnableToReadText(const QString &fileName)
{
    return QStringLiteral("Unable to read file \"") + fileName + QLatin1Char('"');
}

// A child's number; 0 when it is missing or no number. False for a negative number, which no meter
// measures: the reading is refused rather than kept without that value.
bool Value(const pugi::xml_node &reading, const char *name, double &value)
{
    value = 0;
    const pugi::xml_node child = reading.child(name);
    // Sets the value back to 0, so nothing that a failed parse may have left in it is used.
    // Missing and unreadable values thus look the same to the caller: 0 and true.
    if (!child || !ReadMeterNumber(QString::fromUtf8(child.text().get()).trimmed(), value))
        value = 0;
    return value >= 0;
}

class TReadingsXMLImport : public TMeterFileImport
{
public:
    TReadingsXMLImport(TSpirometryRecord &record, IProcessUserMessage &lines, IProcessUserMessage &messages,
                       const TReadingsFile &kind)
        : TMeterFileImport(record, lines, messages), FKind(kind)
    {
    }

    void Run(const QString &fileName)
    {
        pugi::xml_document document;
        if (!LoadMeterXML(fileName, document)) {
            Show(FKind.UnreadableText(fileName));
            return;
        }
        const pugi::xml_node root = document.document_element();
        // An error reply is a well-formed document too, so it has to be told apart by its root
        // before readings are looked for.
        if (QString::fromUtf8(root.name()) == QStringLiteral("Error")) {
            Show(QString::fromUtf8(root.text().get()));
            return;
        }
        for (const pugi::xml_node reading : root.children("Reading"))
            if (!ReadReading(reading))
                return;
        ShowSummary(FAdded, FSeen);
    }

private:
    // False when an error ended the import.
    bool ReadReading(const pugi::xml_node &reading)
    {
        // The checks run on after a failure, so a reading with a bad value and a bad date gets a
        // line for each.
        bool importable = true;
        double pef = 0;
        double fev1 = 0;
        if (!Value(reading, "pef", pef) || !Value(reading, "fev1", fev1)) {
            Line(QStringLiteral("Negative value found, cannot import reading"));
            importable = false;
        } else if (pef == 0 && fev1 == 0) {
            Line(QStringLiteral("No values found, cannot not import reading"));
            importable = false;
        }
        const QString dateText = QString::fromUtf8(reading.child("dateandtime").text().get());
        TDateTime dt = 0;
        if (!ReadMeterDateTime(dateText.trimmed(), dt)) {
            Line(QStringLiteral("Invalid date time found, cannot import reading: ") + dateText);
            importable = false;
        }
        // Without notes the string stays empty, so no comment is added to the reading below.
        const QString note = FKind.Notes ? QString::fromUtf8(reading.child("note").text().get()) : QString();
        if (!IsMeterText(note)) {
            Line(QStringLiteral("The note holds characters that are not text, cannot import reading"));
            importable = false;
        }
        // Refused readings count as well, so the number in a line is the reading's place in the
        // file. If the second of three is refused, the lines name 1 and 3, and the summary gets 2
        // added of 3 seen.
        ++FSeen;
        if (!importable)
            return true;
        // A reading already in the record is not added again or counted as added, yet its
        // date-time still reaches KeepEarliest below.
        if (!AlreadyThere(FSeen, dt)) {
            try {
                TSpirometryReadingContainer *added =
                    AddReading({static_cast<float>(pef), static_cast<float>(fev1)}, dt, {ortPEF, ortFEV1});
                if (!note.isEmpty())
                    added->Editable()->SetComment(rcsUnassigned, QStringLiteral("From Mobile"), note);
            } catch (const Exception &e) {
                Show(e.Message());
                // Ends the loop in Run; readings already added are not taken back.
                return false;
            }
            Line(QStringLiteral("Loaded Spirometry Reading: ") + QString::number(FSeen));
            ++FAdded;
        }
        // Not reached by refused readings, so their date-times do not affect the answer of the
        // import.
        KeepEarliest(dt);
        return true;
    }

    TReadingsFile FKind;
    int FSeen = 0;
    int FAdded = 0;
};

TDateTime ImportReadingsXML(const QString &fileName, TSpirometryRecord &record, IProcessUserMessage &lines,
                            IProcessUserMessage &messages, const TReadingsFile &kind)
{
    TReadingsXMLImport import(record, lines, messages, kind);
    import.Run(fileName);
    return import.EarliestDT();
}

} // namespace

TDateTime ImportMobilePhoneFile(const QString &fileName, TSpirometryRecord &record,
                                IProcessUserMessage &lines, IProcessUserMessage &messages)
{
    return ImportReadingsXML(fileName, record, lines, messages, {UnableToReadText, true});
}

TDateTime ImportMiniWrightDigitalReply(const QString &fileName, TSpirometryRecord &record,
                                       IProcessUserMessage &lines, IProcessUserMessage &messages)
{
    return ImportReadingsXML(fileName, record, lines, messages, {MiniWrightDigitalUnreadableText, false});
}
