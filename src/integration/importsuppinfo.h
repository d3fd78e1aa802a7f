#pragma once
// The import of supplemental information from a CSV file: a heading line naming the columns, then one
// row per record file whose first field names the file. Each ticked column's heading becomes a name of
// the record's name and value pairs, the row's field its value. A row's record is an open record of
// that file name, else a file the EPR lists under it, else a file of that name in one of the listed
// folders, which is opened and stays open; the import saves nothing. It reports one line per row result,
// and the messages of opening files under a node per file.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

class IProcessUserMessage;
class IProcessUserMessageNestable;
class TFileController;
class TPatients;
class TSpirometryRecordContainer;

// A column of the CSV file after the first: its heading and whether it is imported.
struct TImportColumn
{
    QString Heading;
    bool Ticked = false;

    bool operator==(const TImportColumn &other) const = default;
};

// The fields of the file's first line, which is read as the house's text files are (one byte per
// character), a UTF-8 byte-order mark skipped. Raises EInOutError when the file cannot be read,
// Exception "The heading line holds characters that are not text" when it holds a control character,
// and Exception "The file has no heading line" when that line has no field.
QStringList ReadCSVHeadings(const QString &fileName);

// The columns of the headings after the first, each ticked as the column of the same heading was among
// the previous ones; new headings start unticked.
QList<TImportColumn> ColumnsOfHeadings(const QList<TImportColumn> &previous, const QStringList &headings);

// Files of folders found by name without regard to letter case, each folder listed once (files copied
// from Windows are often "A12.TDF").
class TFolderFiles
{
public:
    // The full name of the folder's file of that name, the exact name first; empty when there is none.
    QString Find(const QString &folder, const QString &name);

private:
    struct TListing
    {
        QSet<QString> Exact;
        // The lower-cased name to the first file of that name in name order.
        QHash<QString, QString> Folded;
    };
    std::map<QString, TListing> FListings;
};

class TSupplementalInfoImport
{
public:
    // Records are found among, and opened into, the controller's records; not owned.
    TSupplementalInfoImport(TFileController &controller, TPatients &patients);

    // The columns after the first, in file order; only ticked ones are imported.
    QList<TImportColumn> Columns;
    // The folders searched for files, in order.
    QStringList Folders;
    // A name the record holds already (in any letter case) takes the row's value.
    bool Overwrite = false;

    // Reads every row after the heading line. Row results go to results, one message each; the messages
    // of opening files go to a child of files per file tried. A bad row is reported and the rest go on.
    // Raises EInOutError when the file cannot be read.
    void Run(const QString &fileName, IProcessUserMessage &results, IProcessUserMessageNestable &files);

private:
    void ImportRow(int row, const QString &line);
    // Empty when the row can be imported, else why not.
    QString RowProblem(const QString &line, const QStringList &fields) const;
    TSpirometryRecordContainer *FindRecord(int row, const QString &stub);
    TSpirometryRecordContainer *OpenFromEPR(int row, const QString &stub);
    TSpirometryRecordContainer *OpenFromFolders(int row, const QString &stub);
    // The record the file added to the records in use, if any.
    TSpirometryRecordContainer *Open(const QString &fileName, IProcessUserMessageNestable &sink);
    void ApplyRow(int row, const QStringList &fields, TSpirometryRecordContainer &record);
    void Result(int row, const QString &text);
    void RowFailed(int row, const QString &text);

    TFileController &FController;
    TPatients &FPatients;
    TFolderFiles FFolderFiles;
    IProcessUserMessage *FResults = nullptr;
    IProcessUserMessageNestable *FFiles = nullptr;
};
