#pragma once
// Plain text files read and written field by field (the older record format, its day file, test scripts
// and a few exports), and file-name and path helpers. Every input/output failure raises EInOutError at
// once; reading failures of the routines' own making raise EJarnFileException.

#include "foundation/sysutils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFileDevice;
class QSaveFile;

TELVO_DECLARE_EXCEPTION(EJarnFileException, Exception)

// Writing through QSaveFile, for every file the program saves. Qt's QSaveFile may take only part of a
// write without reporting an error, and its commit drops the error of its own last flush: on a full
// disk it renames a short or empty temporary file over the old one and answers success. These make
// sure that every byte has reached the disk before anything is renamed.

// Writes all the bytes, retrying what a short write left over; false when the file refuses them (its
// errorString then says why).
bool WriteAllBytes(QFileDevice &file, const QByteArray &bytes);
// Flushes Qt's buffer and the system's cache to the disk; on failure answers false with the system's
// reason.
bool FlushToDisk(QFileDevice &file, QString &reason);
// These two raise EInOutError with the file's name and the system's reason, after cancelling the
// write so that the old file stays as it was. Writes all the bytes:
void WriteSaveFile(QSaveFile &file, const QByteArray &bytes);
// Flushes, then commits:
void CommitSaveFile(QSaveFile &file);

// A text file open for reading or for writing, with end-of-line and end-of-file tests and character
// reads. The files hold one byte per character in the Windows ANSI code page (Windows-1252), as the
// Windows program wrote them. A text with a character that code page lacks is refused with
// EInOutError before any of it is written, never turned into "?". A file being written goes to a
// temporary file that replaces the named one only when Close succeeds, so a failed or abandoned write
// never leaves a half-written file.
class TTextFile
{
public:
    TTextFile();
    ~TTextFile();
    TTextFile(const TTextFile &) = delete;
    TTextFile &operator=(const TTextFile &) = delete;

    void OpenRead(const QString &name);
    // Reading a text already in memory, under the name of the file it came from.
    void OpenReadText(const QString &name, const QString &text);
    void OpenWrite(const QString &name);
    // Writes go to memory, for a caller that replaces its files only once all of them are made; the
    // name is the one messages give.
    void OpenWriteToMemory(const QString &name);
    // What was written to memory.
    const QByteArray &WrittenBytes() const { return FWritten; }
    // Ends reading, or commits what was written; raises EInOutError when the commit fails.
    void Close();
    const QString &FileName() const { return FName; }
    // The whole text being read.
    const QString &Text() const { return FContent; }

    // Where reading stands, in characters from the start, and a return to such a place.
    qsizetype Position() const { return FPosition; }
    void Seek(qsizetype position);

    // Reading: true when no character is left; Eoln also when the next character ends a line.
    bool Eof() const;
    bool Eoln() const;
    // The next character, line ends included; both raise EInOutError at the end of the file.
    QChar PeekChar() const;
    QChar ReadChar();
    // The rest of the current line, moving past its end (CR LF, LF or CR); empty at the end of the file.
    QString ReadLine();

    void Write(const QString &text);

private:
    void CheckReading() const;
    [[noreturn]] void Fail(const QString &what) const;

    QString FName;
    QString FContent;
    qsizetype FPosition = 0;
    bool FReading = false;
    bool FToMemory = false;
    QByteArray FWritten;
    std::unique_ptr<QSaveFile> FOutput;
};

// The characters that separate tokens: blank, CR and LF unless a reader has set others.
extern QString ReadDelimiters;
void SetDefaultReadDelimiters();

void OpenTextForRead(TTextFile &f, const QString &name);
// A file that exists must be writable, else EInOutError; it is replaced when f is closed.
void OpenTextForWrite(TTextFile &f, const QString &name);

QString ReadToken(TTextFile &f);
int32_t ReadInteger(TTextFile &f);
// Day, month and year; a year below 100 is in the 1900s; a part out of range gives 0.
TDateTime ReadDate(TTextFile &f);
// Hour, minute and second; a part out of range gives 0.
TDateTime ReadTime(TTextFile &f);
TDateTime ReadDateTime(TTextFile &f);
// A date and a time as ReadDateTime reads them, from the current line; false when a part cannot be
// read or is out of range (such as month 13, 31 February or hour 24), rather than some other moment.
bool TryReadDateTime(TTextFile &f, TDateTime &value);
QString ReadLine(TTextFile &f);
void ReadNextLine(TTextFile &f);
// One character, or a null character when the line has ended.
QChar ReadCharUnlessEoln(TTextFile &f);
void SkipChars(TTextFile &f, int n);
QString ReadChars(TTextFile &f, int n);
QString ReadUntilChar(TTextFile &f, QChar c);
QString ReadUpToColon(TTextFile &f, bool keepColon);
QString ReadTextUntil(TTextFile &f, const QString &terminator);
bool ReadBooleanChoice(TTextFile &f, const QString &first, const QString &second);
int32_t ReadLineInteger(TTextFile &f);
long double ReadLineExtended(TTextFile &f);
// The platform's formatted read of a number from a text file: blanks, tabs and line ends are
// skipped, then the characters up to the next one below code 33 are taken (at most 32 for an integer,
// 64 for a real; the rest stays for the next read) and all of them must form the number, else
// EInOutError "Invalid numeric input: <file>". A real takes "." as its separator whatever the locale,
// with a sign and an exponent. At the end of the file the number reads as 0.
int32_t ReadTextInteger(TTextFile &f);
long double ReadTextExtended(TTextFile &f);
// Whether the whole text is one number as those reads take it: a sign, digits and, for a real, a
// fraction after "." and an exponent ("-12", "412.5", "1.5E-3", ".25"); no blanks.
bool IsDecimalNumberText(const QString &text, bool real);
// Numbers of one field on the current line, for files whose lines are records: blanks and tabs are
// skipped but never a line end, so a short line cannot take its numbers from the next one. Nothing
// when the line has ended; otherwise the characters up to the next blank or line end must form the
// number, else EInOutError "Invalid numeric input: <file>". A real takes "." or "," as its decimal
// separator, as files written on machines of either habit hold.
std::optional<int32_t> ReadFieldInteger(TTextFile &f);
std::optional<long double> ReadFieldExtended(TTextFile &f);
// A number text with a decimal comma (one comma and no point) given a point; any other text as it is.
QString WithDecimalPoint(const QString &number);

bool WriteText(TTextFile &f, const QString &s);
bool WriteInteger(TTextFile &f, int64_t n);
bool WriteRightAlignedInteger(TTextFile &f, int64_t n, int width);
bool WriteZeroPaddedInteger(TTextFile &f, int64_t n, int width);
bool WriteFormattedDateTime(TTextFile &f, const QString &pattern, TDateTime t);
bool WriteDateWithSeparator(TTextFile &f, const QString &separator, TDateTime t);
bool WriteDateSpaced(TTextFile &f, TDateTime t);
bool WriteDate(TTextFile &f, TDateTime t);
bool WriteTimeWithSeparator(TTextFile &f, const QString &separator, TDateTime t);
bool WriteTime(TTextFile &f, TDateTime t);
bool WriteShortDayName(TTextFile &f, TDateTime t);
// 23 characters such as " 1.25000000000000E+0002", whatever the user's locale.
bool WriteExtended(TTextFile &f, long double x);
bool WriteFixedWidthText(TTextFile &f, const QString &s, int width);
bool WriteBooleanText(TTextFile &f, bool flag, const QString &first, const QString &second);
bool WriteLineBreak(TTextFile &f);
bool WriteComma(TTextFile &f);
bool WriteSpace(TTextFile &f);

// Writes each file beside its old one and replaces the old ones only once every one of them is whole
// on the disk, so that files that belong together are not left from two different saves. A failure
// raises EInOutError; up to the renames at the end it leaves every old file as it was.
void SaveFilesTogether(const QStringList &names, const QList<QByteArray> &contents);

// Paths use "/" as their folder delimiter; the names keep the original's wording.
// The file of that path when it exists, else one in the same folder whose name differs from it only
// in letter case (files that came from Windows); empty when there is neither.
QString FindFileIgnoringCase(const QString &path);
void ListFilesWithExtension(QStringList &list, const QString &folder, const QString &ext);
void ListFilesMatching(QStringList &list, const QString &folder, const QString &pattern, const QString &ext);
bool IsDirectory(const QString &path);
bool FolderExists(const QString &path);
bool FileExistsFollowingLinks(const QString &path);
bool DeleteFileForced(const QString &path);
QString GetApplicationFolder();
// The user's application-data folder (~/.local/share), without a trailing "/".
QString GetAppDataFolder();
QString AddTrailingBackslash(const QString &path);
QString RemoveTrailingBackslash(const QString &path);
QString EnsureLeadingDot(const QString &ext);
QString ChangeExtension(const QString &name, const QString &ext);
QString ReplaceFolder(const QString &name, const QString &folder);
QString ChangeExtensionAndFolder(const QString &name, const QString &folder, const QString &ext);
QString FileNameWithoutExtension(const QString &name);
QString FileExtension(const QString &name);
