#pragma once
// Text operations shared across the program: joining, choosing, tokenising, comma-separated lines,
// person names, Boolean texts and the sentences that summarise counts and file batches.
// (Not named strings.h: that name would hide the system header <strings.h> on the include path.)

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// first, then separator only when first is not empty, then second.
QString AppendWithSeparator(const QString &first, const QString &second, const QString &separator);
QString ChooseText(bool flag, const QString &a, const QString &b);
// a for 0, b for 1, c for any other index.
QString ChooseTextByIndex(int index, const QString &a, const QString &b, const QString &c);

QString BooleanToText(bool flag);
// Exact, case-sensitive; the true text is tested first. Anything else raises EConvertError.
bool TextToBoolean(const QString &text, const QString &trueText, const QString &falseText);
// The integer of the text's digits, every other character dropped; no digits raises EConvertError.
int32_t DigitsToInteger(const QString &text);
// Two upper-case hex digits per byte, "-" between bytes; length -1 takes the bytes to the end.
QString BytesToHex(const QByteArray &bytes, qsizetype length = -1, qsizetype index = 0);
// Every occurrence replaced, case-sensitive, left to right; inserted text is never rescanned.
QString ReplaceAllText(const QString &pattern, const QString &replacement, const QString &text);
// Messages and hints break their lines with CR LF or a lone CR; Qt's widgets break only at LF.
QString DisplayedLineBreaks(QString text);

// prefix + the non-empty texts joined by ", " (the last two by lastSeparator) + suffix.
QString JoinTextList(const QString &prefix, const QString &suffix, const QString &lastSeparator,
                     const QStringList &texts);
// Clears the list and adds the tokens: runs of delimiters give no empty tokens, and each terminator
// character is a token of its own.
void TokeniseToStrings(const QString &text, const QString &delimiters, const QString &terminators,
                       QStringList &list);
// Field index (from 0) of the text; a field exists only where a delimiter follows it. The index must
// be smaller than the text's length less one, else ERangeError.
QString GetDelimitedField(const QString &text, QChar delimiter, int index);
// Adds the fields of one comma-separated line to the list (which is not cleared). Quoted fields keep
// their commas and a doubled quote stands for one.
void ParseCSVLine(const QString &line, QStringList &list);

// Splits a trimmed full name into its first word, last word and the words between.
void SplitFullName(const QString &fullName, QString &first, QString &last, QString &middle);
// True when two person names match word by word, titles dropped, initials and small spelling
// differences allowed.
bool PersonNamesMatch(const QString &a, const QString &b);
// The number of characters in which two words differ, regardless of order and letter case.
int TextDifference(const QString &a, const QString &b);

// Text in the Windows ANSI code page (Windows-1252): Latin-1 but for the characters 0x80 to 0x9F; the
// five bytes that code page leaves unassigned stand for the control characters of the same number.
QString Windows1252ToString(const QByteArray &bytes);
// The text as Windows-1252 bytes, one byte per character, as pass phrases are hashed. A character the
// code page lacks becomes "?"; lossless (when given) tells whether every character had a byte of its own,
// so that a caller can refuse a pass phrase that would silently match others.
QByteArray TextToAnsi(const QString &text, bool *lossless = nullptr);

void AddLinesWithPrefix(const QStringList &source, QStringList &dest, const QString &prefix);

// A sentence on a count and its parts, such as "3 outlying readings (1 checked and bad quality, 2 checked
// and suspect)". otherLabels is accepted for the callers' sake and plays no part.
QString CountStatement(int total, const QList<int> &counts, const QStringList &labels,
                       const QStringList &otherLabels, const QStringList &zeroTexts,
                       const QString &pluralNoun, const QString &oneText, const QString &noneText);

// One group of files in a batch summary: the files, the label of their count and their heading.
struct TFileBatchList
{
    QStringList Files;
    QString CountLabel;
    QString Heading;
};

// Fills dest with a title, the counts of the non-empty groups, the middle line and each non-empty
// group's files under its heading.
void BuildFileBatchSummary(QStringList &dest, const QList<TFileBatchList> &lists, const QString &title,
                           const QString &middleLine);
