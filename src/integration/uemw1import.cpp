/*
 * Imports peak flow readings from a text file into an existing record, line by line. HandleLine
 * keeps a state, FLineType, that headings in the text move on: the demographic part is passed
 * over, a readings heading gives the column positions, and the lines after it are read as
 * readings. ReadReading checks the fields of such a line and passes complete ones to
 * ImportReading, which adds those the record does not hold yet. A heading without a needed column
 * sets FError and stops the reading of further lines, though the summary is still shown.
 */
#include "integration/uemw1import.h"

#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/meterimport.h"
#include "record/uobjects_record.h"

#include <QStringList>

namespace {

// The state of HandleLine: what the line in hand is taken for, unless a heading in it says
// otherwise.
enum TEMW1LineType
{
    EMW1ImportUnknown,
    EMW1ImportDemographicsHeader,
    EMW1ImportDemographics,
    EMW1ImportReadingsHeader,
    EMW1ImportReading
};

// One field of a reading line, by the column the header gave it (-1 when the header had none).
class TEMW1Field
{
public:
    TEMW1Field(const QStringList &fields, int index) : FFields(fields), FIndex(index) {}
    bool Located() const { return FIndex >= 0; }
    // True for the index -1 as well, so a column that may be missing has to pass Located first.
    // Text needs both to hold, as at() must not be given an index outside the list.
    bool Present() const { return FIndex < FFields.size(); }
    const QString &Text() const { return FFields.at(FIndex); }

private:
    // A reference, not a copy: the list must outlive the field, as it does in ReadReading, where
    // the fields are temporaries.
    const QStringList &FFields;
    int FIndex;
};

class TEMW1Import : public TMeterFileImport
{
public:
    using TMeterFileImport::TMeterFileImport;

    void Run(const QStringList &lines)
    {
        for (const QString &line : lines) {
            // Tested before each line, so the heading that set the error is the last line handled.
            if (FError)
                break;
            HandleLine(line);
        }
        ShowSummary(FReadingsConverted, FReadingsAttempted);
    }

private:
    void HandleLine(const QString &line)
    {
        // The headings are looked for in whatever state the import is, and the switch then handles
        // the same line in its new state. A line with both texts counts as a readings heading,
        // because that test comes second.
        if (line.contains(QStringLiteral("Last Name")))
            FLineType = EMW1ImportDemographicsHeader;
        // Any line naming "Time" starts the readings again, also one after the first header.
        if (line.contains(QStringLiteral("Time")))
            FLineType = EMW1ImportReadingsHeader;
        switch (FLineType) {
        case EMW1ImportDemographicsHeader:
            FLineType = EMW1ImportDemographics;
            break;
        case EMW1ImportDemographics:
            // Just one line after the demographics heading is passed over; what follows is ignored
            // until a heading turns up.
            FLineType = EMW1ImportUnknown;
            break;
        case EMW1ImportReadingsHeader:
            ReadColumns(line);
            FLineType = EMW1ImportReading;
            break;
        // The state stays as it is, so each further line is tried as a reading until another
        // heading comes.
        case EMW1ImportReading:
            ReadReading(line);
            break;
        case EMW1ImportUnknown:
            break;
        }
    }

    // Names are compared whole but without regard to case. A missing column is always reported,
    // but only a needed one stops the import.
    int Column(const QStringList &fields, const QString &name, bool needed)
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        Line(QLatin1Char('"') + name + QStringLiteral("\" Column not found"));
        if (needed)
            FError = true;
        return -1;
    }

    void ReadColumns(const QString &line)
    {
        const QStringList fields = ReadMeterFields(line);
        // All five columns are looked up even after one is missing, so a single run reports every
        // absent name.
        FDateIndex = Column(fields, QStringLiteral("Date"), true);
        FTimeIndex = Column(fields, QStringLiteral("Time"), true);
        FPEFIndex = Column(fields, QStringLiteral("PEF (L/min)"), true);
        FBadBlowIndex = Column(fields, QStringLiteral("Bad Blow"), false);
        FNotReproducibleIndex = Column(fields, QStringLiteral("Not Reproducible"), false);
    }

    // A located column's field; false, with the warning, when the line is too short for it.
    bool Present(const TEMW1Field &field, const QString &name, const QString &line)
    {
        if (field.Present())
            return true;
        Line(QStringLiteral("No ") + name + QStringLiteral(" column found in the following line: ") + line);
        return false;
    }

    // A needed field read by read; false, with the warning, when the line is too short for it or its
    // text does not convert.
    template <typename T>
    bool ReadNeeded(const TEMW1Field &field, const QString &name, const QString &line, const QString &what,
                    bool (*read)(const QString &, T &), T &value)
    {
        // Located is not asked here: a needed column that is missing sets FError, and then no
        // reading line is reached.
        if (!Present(field, name, line))
            return false;
        if (read(field.Text(), value))
            return true;
        Line(QStringLiteral("Could not convert value in to ") + what + QStringLiteral(": ") + field.Text());
        return false;
    }

    // "True" or "False"; tsNotSure, with the warning, for anything else.
    T3S ReadBoolean(const TEMW1Field &field, const QString &name, const QString &line)
    {
        if (!field.Located() || !Present(field, name, line))
            return tsNotSure;
        // The match is exact, so true in small letters gives the warning and tsNotSure.
        if (field.Text() == QStringLiteral("True"))
            return tsYes;
        if (field.Text() == QStringLiteral("False"))
            return tsNo;
        Line(QStringLiteral("Could not convert value in to a boolean: ") + field.Text());
        return tsNotSure;
    }

    void ReadReading(const QString &line)
    {
        // Counted before any check, so the number also serves as the reading's number in the
        // messages, and skipped lines use one up.
        ++FReadingsAttempted;
        const QStringList fields = ReadMeterFields(line);
        TDateTime date = 0;
        TDateTime time = 0;
        double pef = 0;
        // Each needed field is tested, so that every problem of the line is listed.
        const bool dateRead = ReadNeeded(TEMW1Field(fields, FDateIndex), QStringLiteral("date"), line,
                                         QStringLiteral("a date"), ReadMeterDate, date);
        const bool timeRead = ReadNeeded(TEMW1Field(fields, FTimeIndex), QStringLiteral("time"), line,
                                         QStringLiteral("a time"), ReadMeterTime, time);
        const bool pefRead = ReadNeeded(TEMW1Field(fields, FPEFIndex), QStringLiteral("PEF"), line,
                                        QStringLiteral("a peak flow"), ReadMeterValue, pef);
        const bool skip = !dateRead || !timeRead || !pefRead;
        const T3S badBlow = ReadBoolean(TEMW1Field(fields, FBadBlowIndex), QStringLiteral("Bad Blow"), line);
        // Tested for its warnings; the record has no place for it.
        ReadBoolean(TEMW1Field(fields, FNotReproducibleIndex), QStringLiteral("Not Reproducible"), line);
        // The date counts days and the time is a fraction of a day, so their sum is the moment of
        // the reading: a time of 0.5 means noon.
        if (!skip)
            ImportReading(date + time, pef, badBlow);
    }

    // The meter marks a bad blow; the record's flag says whether the meter judged the value acceptable,
    // so a bad blow is tsNo.
    static T3S Acceptable(T3S badBlow)
    {
        switch (badBlow) {
        case tsYes:
            return tsNo;
        case tsNo:
            return tsYes;
        default:
            return tsNotSure;
        }
    }

    // A moment the record already holds is neither added nor counted as converted, yet it still
    // takes part in the earliest date. A reading that could not be created does not, because the
    // handler returns first.
    void ImportReading(TDateTime dt, double pef, T3S badBlow)
    {
        if (!AlreadyThere(FReadingsAttempted, dt)) {
            try {
                TSpirometryReadingContainer *reading = AddReading({static_cast<float>(pef)}, dt, {ortPEF});
                // Without a clear mark the quality is left untouched.
                if (badBlow != tsNotSure)
                    reading->Editable()->setMeterQuality(ortPEF, Acceptable(badBlow));
                Line(QStringLiteral("Loaded Spirometry Reading: ") + QString::number(FReadingsAttempted));
                ++FReadingsConverted;
            } catch (const Exception &e) {
                Line(QStringLiteral("Error creating reading ") + QString::number(FReadingsAttempted) +
                     QStringLiteral(": ") + e.Message());
                return;
            }
        }
        KeepEarliest(dt);
    }

    TEMW1LineType FLineType = EMW1ImportUnknown;
    bool FError = false;
    int FDateIndex = -1;
    int FTimeIndex = -1;
    int FPEFIndex = -1;
    int FBadBlowIndex = -1;
    int FNotReproducibleIndex = -1;
    int FReadingsConverted = 0;
    int FReadingsAttempted = 0;
};

} // namespace

// Returns the earliest date and time among the readings added or already present, or 0 with a
// message when the file cannot be opened. Progress goes to lines, that failure to messages.
TDateTime ImportEMW1File(const QString &fileName, TSpirometryRecord &record, IProcessUserMessage &lines,
                         IProcessUserMessage &messages)
{
    TEMW1Import import(record, lines, messages);
    QStringList fileLines;
    if (!ReadTextLines(fileName, fileLines)) {
        messages.processUserMessage(QString(), UnableToOpenText(fileName), QString());
        return 0;
    }
    import.Run(fileLines);
    return import.EarliestDT();
}
