/*
 * Copies fields of a CSV file into the supplemental information of spirometry records, row by row.
 * Run keeps the two message sinks, skips the heading line and gives each further line to
 * ImportRow, which turns down unusable rows, gets a record through FindRecord and lets ApplyRow
 * change it. Columns has to be filled from the same file's headings before Run, because fields are
 * matched to columns by position alone: column k takes field k + 1. Folder listings are remembered
 * between rows, so a folder is read from disk once per import object.
 */
#include "integration/importsuppinfo.h"

#include "foundation/brackets.h"
#include "foundation/fileio.h"
#include "foundation/jarnlists_strings.h"
#include "foundation/strings_text.h"
#include "foundation/sysutils.h"
#include "foundation/uiusermessageprocessor.h"
#include "integration/eprfilesearch.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"

#include <QDir>

namespace {

// A UTF-8 byte-order mark read one byte per character.
const QString ByteOrderMark = QStringLiteral("\u00EF\u00BB\u00BF");

QString ReadFirstLine(TTextFile &file)
{
    QString line = file.ReadLine();
    if (line.startsWith(ByteOrderMark))
        line.remove(0, ByteOrderMark.size());
    return line;
}

// The file name without folder and extension; the folders may be Windows ones.
QString FileStub(const QString &field)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name yields mid(0), the whole field.
    // In C:\data\A12.tdf the last separator is at 7 and mid(8) leaves A12.tdf, hence A12.
    const qsizetype slash =
        std::max(field.lastIndexOf(QLatin1Char('/')), field.lastIndexOf(QLatin1Char('\\')));
    return FileNameWithoutExtension(field.mid(slash + 1));
}

// A quoted field that the line leaves open: its closing quote and the rest of the row are probably on
// the next line.
bool QuotesClosed(const QString &line)
{
    // A quote opens a field only at the line's start or right after a comma; in a"b it is an
    // ordinary character.
    bool fieldStart = true;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one quote and does not close
                // it, so both are stepped over.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                    ++i;
                else
                    quoted = false;
            }
        } else if (c == QLatin1Char('"') && fieldStart) {
            quoted = true;
        }
        fieldStart = !quoted && c == QLatin1Char(',');
    }
    return !quoted;
}

// Control characters cannot be stored in a record file.
bool IsText(const QString &line)
{
    for (const QChar c : line)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            return false;
    return true;
}

int IndexOfNameIgnoringCase(const TJarnStringListReadOnly &pairs, const QString &name)
{
    for (int i = 0; i < pairs.Count(); ++i)
        if (pairs.getName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QStringList ReadCSVHeadings(const QString &fileName)
{
    TTextFile file;
    file.OpenRead(fileName);
    const QString line = ReadFirstLine(file);
    // Checked as the rows are: a heading becomes a name in the record.
    if (!IsText(line))
        throw Exception(QStringLiteral("The heading line holds characters that are not text"));
    QStringList headings;
    ParseCSVLine(line, headings);
    if (headings.isEmpty())
        throw Exception(QStringLiteral("The file has no heading line"));
    return headings;
}

QList<TImportColumn> ColumnsOfHeadings(const QList<TImportColumn> &previous, const QStringList &headings)
{
    QList<TImportColumn> columns;
    // Starts at 1 because the first column names the file; this shifts Columns by one against the
    // fields of a row.
    for (qsizetype i = 1; i < headings.size(); ++i) {
        TImportColumn column{headings.at(i), false};
        for (const TImportColumn &old : previous)
            if (old.Heading == column.Heading)
                column.Ticked = old.Ticked;
        columns << column;
    }
    return columns;
}

// Callers pass folder with its trailing separator, since the result is plain folder + name. The
// listing is made at the first question about a folder and then kept, so files that appear later
// are not seen; a folder that cannot be listed is kept as empty.
QString TFolderFiles::Find(const QString &folder, const QString &name)
{
    auto listing = FListings.find(folder);
    if (listing == FListings.end()) {
        TListing files;
        const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
        for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            files.Exact.insert(entry);
            // The first in name order, as FindFileIgnoringCase finds it.
            if (!files.Folded.contains(entry.toLower()))
                files.Folded.insert(entry.toLower(), entry);
        }
        listing = FListings.emplace(folder, std::move(files)).first;
    }
    if (listing->second.Exact.contains(name))
        return folder + name;
    const QString found = listing->second.Folded.value(name.toLower());
    return found.isEmpty() ? QString() : folder + found;
}

TSupplementalInfoImport::TSupplementalInfoImport(TFileController &controller, TPatients &patients)
    : FController(controller), FPatients(patients)
{
}

void TSupplementalInfoImport::Run(const QString &fileName, IProcessUserMessage &results,
                                  IProcessUserMessageNestable &files)
{
    // The sinks must be set before the first row, as Result and RowFailed use them unchecked. They
    // are borrowed pointers, so the caller's objects have to live through the whole run.
    FResults = &results;
    FFiles = &files;
    TTextFile file;
    file.OpenRead(fileName);
    ReadFirstLine(file);
    int row = 1;
    while (!file.Eof())
        ImportRow(++row, file.ReadLine());
    file.Close();
}

void TSupplementalInfoImport::Result(int row, const QString &text)
{
    FResults->processUserMessage(QString(), QString::number(row) + text, QString());
}

void TSupplementalInfoImport::RowFailed(int row, const QString &text)
{
    Result(row, QStringLiteral(" - ") + text);
    FFiles->processUserMessage(QStringLiteral("Row ") + QString::number(row), text, QString());
}

QString TSupplementalInfoImport::RowProblem(const QString &line, const QStringList &fields) const
{
    // The open quote is tested first because it makes the split into fields unreliable, and the
    // count test below rests on that split.
    if (!QuotesClosed(line))
        return QStringLiteral("A quoted field of this row is not closed: nothing imported from it");
    if (!IsText(line))
        return QStringLiteral("This row holds characters that are not text: nothing imported from it");
    // The extra one is the file name: with 3 columns, 4 fields pass and 5 do not. Fewer fields
    // pass too, and ApplyRow takes the missing ones as empty.
    if (fields.size() > Columns.size() + 1)
        return QStringLiteral("This row has more fields than the heading line: nothing imported from it");
    return QString();
}

void TSupplementalInfoImport::ImportRow(int row, const QString &line)
{
    QStringList fields;
    ParseCSVLine(line, fields);
    if (fields.size() < 2)
        return Result(row, QStringLiteral("- No data for row"));
    // Decided before FindRecord, so a row that is turned down opens no file.
    if (const QString problem = RowProblem(line, fields); !problem.isEmpty())
        return RowFailed(row, problem);
    TSpirometryRecordContainer *record = FindRecord(row, FileStub(fields.first()));
    if (!record)
        return Result(row, QStringLiteral(" - Can't find file: ") + fields.first());
    try {
        ApplyRow(row, fields, *record);
    } catch (const std::exception &e) {
        RowFailed(row, ExceptionMessage(e));
    }
}

TSpirometryRecordContainer *TSupplementalInfoImport::FindRecord(int row, const QString &stub)
{
    // An empty name would find a new record that has no file yet.
    if (stub.isEmpty())
        return nullptr;
    // Asked first, so a file that an earlier row opened is changed again in place and not opened
    // twice.
    const int open = FController.IndexOfFilename(stub);
    if (open >= 0) {
        Result(row, QStringLiteral(" - ") + stub + QStringLiteral(" - this file already open"));
        return FController.getAllRecord(open);
    }
    if (TSpirometryRecordContainer *record = OpenFromEPR(row, stub))
        return record;
    return OpenFromFolders(row, stub);
}

TSpirometryRecordContainer *TSupplementalInfoImport::OpenFromEPR(int row, const QString &stub)
{
    IEPRFileSearch *epr = EPRFileSearch();
    if (!epr || !epr->UsingEPR())
        return nullptr;
    const QList<TEPRFile> found = epr->SearchForFileStub(stub);
    // Several matches leave open which record is meant, so they count as none and the folders are
    // tried.
    if (found.size() != 1)
        return nullptr;
    IProcessUserMessageNestable &sink = *FFiles->createChildProcessor(QStringLiteral("EPR: ") + stub);
    if (!FPatients.AddFromFilename(found.first().FileName, sink, found.first().RecordID, {loNoAddToMRU},
                                   FController.DstList()))
        return nullptr;
    const int opened = FController.IndexOfFilename(stub);
    if (opened < 0)
        return nullptr;
    Result(row, QStringLiteral(" - ") + stub + QStringLiteral(" - this file opened from epr"));
    return FController.getAllRecord(opened);
}

TSpirometryRecordContainer *TSupplementalInfoImport::OpenFromFolders(int row, const QString &stub)
{
    // Folder order outranks extension: a .txf in the first folder is taken before a .tdf in the
    // second. A file that yields no record does not end the search.
    for (const QString &listed : Folders) {
        const QString folder = AddTrailingBackslash(listed);
        for (const char *extension : {".tdf", ".txf"}) {
            const QString fileName = FFolderFiles.Find(folder, stub + extension);
            if (fileName.isEmpty())
                continue;
            if (TSpirometryRecordContainer *record =
                    Open(fileName, *FFiles->createChildProcessor(fileName))) {
                Result(row, QStringLiteral(" - ") + stub + extension +
                                QStringLiteral(" - this file opened from ") + folder);
                return record;
            }
        }
    }
    return nullptr;
}

TSpirometryRecordContainer *TSupplementalInfoImport::Open(const QString &fileName,
                                                          IProcessUserMessageNestable &sink)
{
    TOpenRecordList &inUse = FController.DstList();
    // The new record is found by comparing the records in use before and after the load. If the
    // load adds none, the result is null; if it adds several, it is the first in list order.
    QSet<const TSpirometryRecordContainer *> before;
    for (int i = 0; i < inUse.Count(); ++i)
        before.insert(inUse.Record(i));
    FPatients.AddFromFilename(fileName, sink, 0, {}, inUse);
    for (int i = 0; i < inUse.Count(); ++i)
        if (!before.contains(inUse.Record(i)))
            return inUse.Record(i);
    return nullptr;
}

void TSupplementalInfoImport::ApplyRow(int row, const QStringList &fields, TSpirometryRecordContainer &record)
{
    TJarnStringListContainer pairs;
    // Works on a copy of the pairs, so an exception before the final replacement leaves the record
    // as it was.
    pairs.Editable()->Copy(*record.Locked()->Demographic()->SupplementalInformation());
    QStringList lines;
    bool changed = false;
    for (qsizetype k = 0; k < Columns.size(); ++k) {
        if (!Columns.at(k).Ticked)
            continue;
        const QString &name = Columns.at(k).Heading;
        const QString value = k + 1 < fields.size() ? fields.at(k + 1) : QString();
        const QString pair = name + QStringLiteral(" - ") + value;
        // Searches the copy, so a heading that occurs twice finds the pair its first column has
        // just added.
        const int present = IndexOfNameIgnoringCase(*pairs.Locked(), name);
        if (present < 0) {
            // A blank field creates no pair, yet with Overwrite it does replace the value of an
            // existing one.
            if (value.trimmed().isEmpty())
                continue;
            pairs.Editable()->AddnameValuePair(name, value);
            changed = true;
            lines << QStringLiteral(" - Added: ") + pair;
        } else if (Overwrite) {
            changed = changed || pairs.Locked()->getValue(present) != value;
            pairs.Editable()->setValue(present, value);
            lines << QStringLiteral(" - Overwrote: ") + pair;
        } else {
            lines << QStringLiteral(" - Didn't overwrite: ") + pair;
        }
    }
    // One replacement per row: the record's windows hear of one change.
    if (changed) {
        TSpirometryRecord &editable = *record.Editable();
        const TUpdateBracket updates(editable);
        editable.Demographic()->setSupplementalInformation(*pairs.Locked());
    }
    // Reported only now, so a failed replacement leaves no lines claiming that values were added.
    for (const QString &line : lines)
        Result(row, line);
}
