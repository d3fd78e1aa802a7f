// The record views' operations on the older text record format: the readings file and its day file.

#include "record/tdf.h"

#include "foundation/brackets.h"
#include "foundation/fileio.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/txf.h"
#include "record/uobjects_record.h"
#include "record/uobjects_telvoday.h"
#include "record/xmlvalues.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

constexpr int DIFVersion = 2;

const QString ItemLineSuffix = QStringLiteral(". This occurred while reading an TDF/TD1 record.");
const QString DayDataError =
    QStringLiteral("Unknown error when reading day data from .DIF file. Error reported was: ");

// The item read from each line of the readings file that was not blank, in file order, or null where
// the line gave none. The day file refers to readings by that position, which for a file this program
// wrote is the reading's place in the timeline.
using TLineItems = std::vector<TSpirometryContainer *>;

// A tag of the day file: the text up to and including a colon, or to the end of the line when there
// is none. Never beyond the line, so that a line without a colon cannot take the next line's tag.
QString ReadTag(TTextFile &f)
{
    QString tag;
    while (!f.Eoln()) {
        const QChar c = f.ReadChar();
        tag += c;
        if (c == QLatin1Char(':'))
            break;
    }
    return tag.trimmed();
}

// Where the current line ends, its line end included.
qsizetype EndOfLine(TTextFile &f)
{
    const qsizetype start = f.Position();
    f.ReadLine();
    const qsizetype end = f.Position();
    f.Seek(start);
    return end;
}

// A character an XML file cannot hold (a control character other than tab and the line ends) would make
// the record unsaveable once read into one of its texts: it is left out of the file's text before
// anything is read, and each line that held one is reported.
void LeaveOutNonXMLCharacters(TTextFile &f, IProcessUserMessage &sink)
{
    if (FirstNonXMLCharacter(f.Text()) < 0)
        return;
    QStringList lines = f.Text().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList removed;
        lines[i] = WithoutNonXMLCharacters(lines[i], removed);
        if (!removed.isEmpty())
            ReportReadProblem(
                sink,
                NonXMLCharactersLeftOutMessage(
                    QStringLiteral("line %1 of \"%2\"").arg(i + 1).arg(QFileInfo(f.FileName()).fileName()),
                    removed));
    }
    f.OpenReadText(f.FileName(), lines.join(QLatin1Char('\n')));
}

// Readings file

TSpirometryContainer *ReadItemLine(TSpirometryRecord &record, TTextFile &f, IProcessUserMessage &sink,
                                   const QString &line, int lineNumber)
{
    TDateTime dt = 0;
    std::optional<int32_t> code;
    if (TryReadDateTime(f, dt)) {
        try {
            code = ReadFieldInteger(f);
        } catch (const Exception &) {
            // No code: the line cannot be read.
        }
    }
    if (!code) {
        ReportReadProblem(sink, QStringLiteral("Line %1 (\"%2\") does not begin with a valid date, time and "
                                               "item code and has been left out")
                                        .arg(lineNumber)
                                        .arg(line.trimmed()) +
                                    ItemLineSuffix);
        return nullptr;
    }
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreateByTDFCode(*code);
    item->setDateTime(dt);
    if (!item->ReadFromTDF(f, sink))
        return nullptr;
    TSpirometryContainer *added = item.get();
    record.Timeline()->Add(item);
    // A list that refused the item leaves it with the caller.
    return item ? nullptr : added;
}

void ReadTDFReadings(TSpirometryRecord &record, TTextFile &f, IProcessUserMessage &sink,
                     TLineItems &lineItems)
{
    record.setFilename(TDFNameAfterReading(f.FileName()));
    record.setCheckOverwrite(false);
    record.Demographic()->ReadHeaderFromTDF(f, sink);
    // Each line is read within its own bounds: whatever a line holds, the next is read from its start.
    for (int lineNumber = 2; !f.Eof(); ++lineNumber) {
        const qsizetype start = f.Position();
        const QString line = f.ReadLine();
        const qsizetype next = f.Position();
        if (line.trimmed().isEmpty())
            continue;
        lineItems.push_back(nullptr);
        f.Seek(start);
        try {
            lineItems.back() = ReadItemLine(record, f, sink, line, lineNumber);
        } catch (const Exception &e) {
            ReportReadProblem(sink, e.Message() + ItemLineSuffix);
        }
        f.Seek(next);
    }
}

// Day file

// The reading that the day file refers to by that position; null when there is none.
TSpirometryReadingContainer *ReadingAt(const TLineItems &lineItems, int index)
{
    if (index < 0 || index >= static_cast<int>(lineItems.size()) || !lineItems[static_cast<size_t>(index)] ||
        lineItems[static_cast<size_t>(index)]->ItemType() != oeReading)
        return nullptr;
    return lineItems[static_cast<size_t>(index)]->AsReading();
}

void ReadDIFSpecial(TSpirometryRecord &record, TTextFile &f, IProcessUserMessage &sink)
{
    TDemographic &header = *record.Demographic();
    TDemographic::TDIFSpecialState state;
    while (!f.Eof()) {
        const QString tag = ReadTag(f);
        if (tag == QLatin1String("ENDSPECIAL:")) {
            ReadNextLine(f);
            break;
        }
        const qsizetype lineEnd = EndOfLine(f);
        try {
            if (tag == QLatin1String("VERSION:")) {
                const std::optional<long double> version = ReadFieldExtended(f);
                header.setDIFFileVersion(version ? CheckedInt32(Trunc(*version)) : 0);
                ReadNextLine(f);
            } else if (tag == QLatin1String("OPINION:")) {
                // An opinion of the oldest files runs to the next colon.
                const QString opinion = ReadUpToColon(f, false).trimmed();
                if (!opinion.isEmpty())
                    record.AddOpinion(QString(), opinion, esNone, 0);
                ReadNextLine(f);
            } else if (!header.ReadSpecialFromDIF(f, tag, state, sink)) {
                ReadNextLine(f);
            }
        } catch (const Exception &e) {
            // One bad value costs that value alone: the next tag is read.
            ReportReadProblem(sink, DayDataError + e.Message());
            if (f.Position() < lineEnd)
                f.Seek(lineEnd);
        }
    }
    TInterpretation &settings = *header.Interpretation();
    if (settings.WorkExposuresReadOnly()->Count() == 0)
        settings.WorkExposures()->Add(UnknownExposure, true, DefaultColours[0]);
}

void ReadDIFRecordComment(TTextFile &f, IProcessUserMessage &sink, const TLineItems &lineItems)
{
    int index = -1;
    TDFReadingCommentStatus status = rcsUnassigned;
    QString userName, text;
    while (!f.Eof()) {
        const QString tag = ReadTag(f);
        if (tag == QLatin1String("INDEX:")) {
            index = ReadFieldInteger(f).value_or(-1);
        } else if (tag == QLatin1String("USERNAME:")) {
            userName = ReadLine(f).trimmed();
            continue;
        } else if (tag == QLatin1String("STATUS:")) {
            try {
                status = TDFCodeToReadingCommentStatus(ReadFieldInteger(f).value_or(-1));
            } catch (const Exception &) {
                status = rcsUnassigned;
            }
        } else if (tag == QLatin1String("COMMENTS:")) {
            text = ReadTextUntil(f, QStringLiteral(":ENDCOMMENTS:"));
            continue;
        }
        ReadNextLine(f);
        if (tag == QLatin1String("ENDRECORDCOMMENT:"))
            break;
    }
    if (TSpirometryReadingContainer *reading = ReadingAt(lineItems, index))
        reading->Editable()->SetComment(status, userName, text);
    else
        ReportReadProblem(sink, QStringLiteral("Invalid record status / comment in DIF file"));
}

void ReadDIFBlowData(TTextFile &f, IProcessUserMessage &sink, const TLineItems &lineItems)
{
    int index = -1;
    while (!f.Eof()) {
        const QString tag = ReadTag(f);
        if (tag == QLatin1String("BLOWDATAINDEX:")) {
            index = ReadFieldInteger(f).value_or(-1);
            ReadNextLine(f);
            break;
        }
        ReadNextLine(f);
        if (tag == QLatin1String("ENDBLOWDATA:"))
            break;
    }
    if (TSpirometryReadingContainer *reading = ReadingAt(lineItems, index))
        reading->Editable()->Blows()->ReadFromDIF(f);
    else
        ReportReadProblem(sink, QStringLiteral("Blow Data in DIF without corresponding reading: ") +
                                    QString::number(index));
}

void ReadDIFDay(TSpirometryRecord &record, TTextFile &f, IProcessUserMessage &sink,
                std::vector<int> &excludedDays)
{
    TReadOnlyTelvoDay day;
    day.ReadFromDIF(f, record);
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    const int64_t index = Trunc(day.Day()) - Trunc(timeline.StartDate());
    if (index < 0 || index >= timeline.DayCount())
        ReportReadProblem(sink, QStringLiteral("Invalid day information in DIF file"));
    else if (day.Exclude())
        excludedDays.push_back(static_cast<int>(index));
}

// One section of the day file, after its heading line.
void ReadDIFSection(TSpirometryRecord &record, TTextFile &f, const QString &heading,
                    IProcessUserMessage &sink, const TLineItems &lineItems, std::vector<int> &excludedDays)
{
    if (heading == QLatin1String("RECORDCOMMENT:")) {
        ReadDIFRecordComment(f, sink, lineItems);
    } else if (heading == QLatin1String("COMMENTREC:")) {
        auto comment = std::make_unique<TTelvoCommentContainer>();
        comment->Editable()->ReadFromDIF(f);
        record.AllComments()->Add(comment);
    } else if (heading == QLatin1String("OPINIONREC:")) {
        auto opinion = std::make_unique<TTelvoOpinionContainer>();
        opinion->Editable()->ReadFromDIF(f);
        record.AllOpinions()->Add(opinion);
    } else if (heading == QLatin1String("SUPPINFOSTART:")) {
        record.Demographic()->ReadSupplementalInformationFromDIF(f);
    } else if (heading == QLatin1String("BLOWDATA:")) {
        ReadDIFBlowData(f, sink, lineItems);
    } else if (heading == QLatin1String("RECORD:")) {
        ReadDIFDay(record, f, sink, excludedDays);
    }
}

void ReadDIF(TSpirometryRecord &record, const QString &readingsFile, IProcessUserMessage &sink,
             const TLineItems &lineItems, std::vector<int> &excludedDays)
{
    const QString name = FindFileIgnoringCase(ChangeExtension(readingsFile, QStringLiteral(".DIF")));
    if (name.isEmpty())
        return;
    TTextFile f;
    OpenTextForRead(f, name);
    LeaveOutNonXMLCharacters(f, sink);
    if (f.ReadLine() != QLatin1String("SPECIAL:"))
        return;
    record.Demographic()->Interpretation()->WorkExposures()->Clear();
    ReadDIFSpecial(record, f, sink);
    while (!f.Eof()) {
        const QString heading = f.ReadLine().trimmed().section(QLatin1Char(' '), 0, 0);
        try {
            ReadDIFSection(record, f, heading, sink, lineItems, excludedDays);
        } catch (const Exception &e) {
            // The section is given up; reading goes on at the next one.
            ReportReadProblem(sink, DayDataError + e.Message());
        }
    }
}

// Writing

void WriteTDFLine(TTextFile &f, const QString &line)
{
    WriteText(f, line);
    WriteLineBreak(f);
}

QByteArray TDFBytes(const TSpirometryRecordReadOnly &record, const QString &name)
{
    TTextFile f;
    f.OpenWriteToMemory(name);
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    WriteDateSpaced(f, timeline.StartDate());
    WriteSpace(f);
    WriteDateSpaced(f, timeline.EndDate());
    WriteSpace(f);
    record.DemographicReadOnly()->SaveToTDF(f);
    for (int i = 0; i < timeline.Count(); ++i) {
        timeline.getSpirometryReadOnly(i)->SaveToTDF(f);
        WriteLineBreak(f);
    }
    return f.WrittenBytes();
}

QByteArray DIFBytes(const TSpirometryRecordReadOnly &record, const QString &name)
{
    TTextFile f;
    f.OpenWriteToMemory(name);
    WriteTDFLine(f, QStringLiteral("SPECIAL:"));
    record.DemographicReadOnly()->SaveSpecialToDIF(f, record.Filename());
    WriteTDFLine(f, QStringLiteral("ENDSPECIAL:"));
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i)
        if (timeline.getSpirometryReadOnly(i)->ItemType() == oeReading)
            timeline.getReadingReadOnly(i)->SaveCommentToDIF(f, i);
    record.DemographicReadOnly()->SaveSupplementalInformationToDIF(f);
    const TTelvoCommentListReadOnly &comments = *record.AllComments();
    for (int i = 0; i < comments.Count(); ++i)
        comments.getCommentReadOnly(i)->SaveToDIF(f);
    const TTelvoOpinionListReadOnly &opinions = *record.AllOpinions();
    for (int i = 0; i < opinions.Count(); ++i)
        opinions.getOpinionReadOnly(i)->SaveToDIF(f);
    return f.WrittenBytes();
}

// The readings file's name as saving writes it: the record's own, or the file there that differs from
// it only in letter case. A name that is not an old-format one would overwrite another kind of file.
QString ReadingsFileToWrite(const TSpirometryRecordReadOnly &record)
{
    if (!IsTDFFileName(record.Filename()))
        throw ETDFException(
            QStringLiteral("\"%1\" cannot be saved as an old format Telvo file: its name must "
                           "end in .tdf or .td1. Nothing has been saved.")
                .arg(record.Filename()));
    const QString existing = FindFileIgnoringCase(record.Filename());
    return existing.isEmpty() ? record.Filename() : existing;
}

void CheckVersion(const TSpirometryRecordReadOnly &record)
{
    const int version = record.DemographicReadOnly()->DIFFileVersion();
    if (version > DIFVersion)
        throw Exception(
            QStringLiteral("This file is from a newer version of Telvo and may only be saved by a "
                           "version of Telvo that supports DIF version ") +
            QString::number(version) + QStringLiteral(" or higher."));
}

void CheckNoCustomValues(const TSpirometryRecordReadOnly &record)
{
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i)
        if (timeline.getSpirometryReadOnly(i)->ItemType() == oeCustom)
            throw ETDFException(QStringLiteral("This record holds values of custom timelines, which an old "
                                               "format Telvo file cannot hold. Nothing has been saved."));
}

// Texts are checked before anything is written: one that the files would not give back as it was
// stops the save, naming the item and the field. A line break splits a one-line field, so that the rest
// is read as another tag (a first name "Ann" + line break + "FAMILYNAME:Zed"); a line of a longer text
// that holds its section's terminator ends the text there, and the rest is read as new sections.
void CheckOneLine(const QString &text, const QString &field)
{
    const QString written = text.trimmed();
    if (written.contains(QLatin1Char('\r')) || written.contains(QLatin1Char('\n')))
        throw ETDFException(
            QStringLiteral("%1 holds a line break, which an old format Telvo file cannot hold "
                           "there. Nothing has been saved.")
                .arg(field));
}

void CheckLines(const QString &text, const QString &terminator, const QString &field)
{
    // A terminator holds no line break, so a text holding it has a line holding it.
    if (text.contains(terminator))
        throw ETDFException(QStringLiteral("%1 has a line holding \"%2\", which an old format Telvo file "
                                           "takes for the end of the text. Nothing has been saved.")
                                .arg(field, terminator));
}

QString When(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
}

void CheckEachOneLine(const TJarnStringListReadOnly &list, const QString &field)
{
    for (int i = 0; i < list.Count(); ++i)
        CheckOneLine(list.getByIndex(i), field);
}

// The ID and the names stand on the readings file's first line and in the day file.
void CheckHeaderTexts(const TDemographicReadOnly &header)
{
    CheckOneLine(header.ID(), QStringLiteral("The ID"));
    CheckOneLine(header.FirstName(), QStringLiteral("The first name"));
    CheckOneLine(header.MiddleNames(), QStringLiteral("The middle names"));
    CheckOneLine(header.FamilyName(), QStringLiteral("The family name"));
}

void CheckSpecialTexts(const TDemographicReadOnly &header)
{
    CheckHeaderTexts(header);
    CheckOneLine(header.MeterName(), QStringLiteral("The meter name"));
    CheckOneLine(header.Exposure(), QStringLiteral("The exposure"));
    CheckOneLine(header.Workplace(), QStringLiteral("The workplace"));
    CheckEachOneLine(*header.TreatmentsReadOnly(), QStringLiteral("A treatment"));
    CheckEachOneLine(*header.DevSetsReadOnly(), QStringLiteral("A device setting"));
    CheckEachOneLine(*header.JobsReadOnly(), QStringLiteral("A job"));
    const TTelvoAgentListReadOnly &agents = *header.AgentsReadOnly();
    for (int i = 0; i < agents.Count(); ++i)
        CheckOneLine(agents.getAgentReadOnly(i)->Agent(), QStringLiteral("An agent"));
    const TWorkExposureListReadOnly &exposures = *header.Interpretation()->WorkExposures();
    for (int i = 0; i < exposures.Count(); ++i)
        CheckOneLine(exposures.getWorkExposureReadOnly(i)->Description(), QStringLiteral("A work exposure"));
    const TJarnStringListReadOnly &information = *header.SupplementalInformationReadOnly();
    for (int i = 0; i < information.Count(); ++i) {
        const QString entry = QStringLiteral("supplemental information entry %1").arg(i + 1);
        CheckLines(information.getName(i), QStringLiteral("SUPPINFONAMEEND:"),
                   QStringLiteral("The name of ") + entry);
        CheckLines(information.getValue(i), QStringLiteral("SUPPINFOVALUEEND:"),
                   QStringLiteral("The value of ") + entry);
    }
}

void CheckDayFileTexts(const TSpirometryRecordReadOnly &record)
{
    CheckSpecialTexts(*record.DemographicReadOnly());
    const TSpirometryListReadOnly &timeline = *record.TimelineReadOnly();
    for (int i = 0; i < timeline.Count(); ++i) {
        if (timeline.getSpirometryReadOnly(i)->ItemType() != oeReading)
            continue;
        const TSpirometryReadingReadOnly &reading = *timeline.getReadingReadOnly(i);
        if (!reading.SaveComment())
            continue;
        const QString item = QStringLiteral("the comment on the reading of ") + When(reading.DateTime());
        CheckOneLine(reading.UserName(), QStringLiteral("The user name of ") + item);
        CheckLines(reading.Comment(), QStringLiteral(":ENDCOMMENTS:"), QStringLiteral("The text of ") + item);
    }
    const TTelvoCommentListReadOnly &comments = *record.AllComments();
    for (int i = 0; i < comments.Count(); ++i) {
        const TTelvoCommentReadOnly &comment = *comments.getCommentReadOnly(i);
        const QString item = QStringLiteral("the comment from %1 to %2")
                                 .arg(When(comment.StartDate()), When(comment.EndDate()));
        CheckOneLine(comment.UserName(), QStringLiteral("The user name of ") + item);
        CheckLines(comment.Comment(), QStringLiteral("ENDCOMMENT:"), QStringLiteral("The text of ") + item);
    }
    const TTelvoOpinionListReadOnly &opinions = *record.AllOpinions();
    for (int i = 0; i < opinions.Count(); ++i) {
        const TTelvoOpinionReadOnly &opinion = *opinions.getOpinionReadOnly(i);
        const QString item = QStringLiteral("the opinion of ") + When(opinion.DT());
        CheckOneLine(opinion.UserName(), QStringLiteral("The user name of ") + item);
        CheckLines(opinion.Opinion(), QStringLiteral("ENDOPINION:"), QStringLiteral("The text of ") + item);
    }
}

void MakeFolderOf(const QString &name)
{
    const QString folder = QFileInfo(name).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
}

} // namespace

bool IsTDFFileName(const QString &name)
{
    const QString extension = FileExtension(name).toLower();
    return extension == QLatin1String(".tdf") || extension == QLatin1String(".td1");
}

QString TDFNameAfterReading(const QString &name)
{
    const QString extension = FileExtension(name);
    if (extension.compare(QLatin1String(".td1"), Qt::CaseInsensitive) != 0)
        return name;
    // The "1" becomes an "f" of the letter case of the "d" before it.
    const QChar f = extension.at(2).isUpper() ? QLatin1Char('F') : QLatin1Char('f');
    return name.left(name.size() - 1) + f;
}

QString DayFileNameFor(const QString &readingsFile)
{
    const QString existing = FindFileIgnoringCase(ChangeExtension(readingsFile, QStringLiteral(".DIF")));
    return existing.isEmpty() ? ChangeExtension(readingsFile, QStringLiteral(".dif")) : existing;
}

// Reading

void TSpirometryRecord::ReadFromTDF(IProcessUserMessage &sink)
{
    TTextFile f;
    OpenTextForRead(f, Filename());
    ReadFromTDF(f, sink, FileExtension(Filename()).toUpper() == QLatin1String(".TD1"));
}

void TSpirometryRecord::ReadFromTDF(TTextFile &f, IProcessUserMessage &sink, bool linear)
{
    LeaveOutNonXMLCharacters(f, sink);
    TLineItems lineItems;
    {
        // One bracket around the items: the timeline sorts and tidies once, not after every line.
        const TUpdateBracket updates(*this);
        ReadTDFReadings(*this, f, sink, lineItems);
    }
    Demographic()->setDIFFileVersion(0);
    std::vector<int> excludedDays;
    {
        const TUpdateBracket updates(*this);
        Demographic()->setMeterType(linear ? omOtherLinear : omUnknown);
        try {
            ReadDIF(*this, f.FileName(), sink, lineItems, excludedDays);
        } catch (const Exception &e) {
            ReportReadProblem(sink, DayDataError + e.Message());
        }
    }
    if (!excludedDays.empty())
        convertOldFormatDayData(excludedDays);
    FinishLoad(sink);
    if (DemographicReadOnly()->DIFFileVersion() > DIFVersion) {
        // A notice, not a fault: with no one to tell, the record still opens, read only.
        ReportReadNotice(sink, TXFNewerVersionMessage());
        setIsReadOnly(true);
    }
}

void TSpirometryRecord::convertOldFormatDayData(const std::vector<int> &excludedDays)
{
    const TDateTime first = Trunc(TimelineReadOnly()->StartDate());
    for (int day : excludedDays)
        AddComment(QString(), QString(), first + day, first + day + 1 - OneSecond, true);
}

// Writing

bool TSpirometryRecordSaveable::SaveToTDFNoOverwriteCheck()
{
    CheckVersion(*this);
    CheckNoCustomValues(*this);
    CheckDayFileTexts(*this);
    const QString readings = ReadingsFileToWrite(*this);
    const QString day = DayFileNameFor(readings);
    const QByteArray tdf = TDFBytes(*this, readings);
    const QByteArray dif = DIFBytes(*this, day);
    MakeFolderOf(readings);
    SaveFilesTogether({readings, day}, {tdf, dif});
    Demographic()->setDIFFileVersion(DIFVersion);
    setCheckOverwrite(false);
    setModified(false);
    return true;
}

void TSpirometryRecordSaveable::SaveToTDF()
{
    CheckNoCustomValues(*this);
    CheckHeaderTexts(*DemographicReadOnly());
    const QString readings = ReadingsFileToWrite(*this);
    SaveFilesTogether({readings}, {TDFBytes(*this, readings)});
}

void TSpirometryRecordSaveable::SaveToDIF()
{
    CheckVersion(*this);
    CheckDayFileTexts(*this);
    const QString day = DayFileNameFor(ReadingsFileToWrite(*this));
    SaveFilesTogether({day}, {DIFBytes(*this, day)});
    Demographic()->setDIFFileVersion(DIFVersion);
}
