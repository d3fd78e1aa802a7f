#include "foundation/fileio.h"
#include "foundation/realtext.h"

#include "foundation/dates.h"
#include "foundation/strings_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <vector>

#include <unistd.h>

namespace {

const QChar CR = QLatin1Char('\r');
const QChar LF = QLatin1Char('\n');

bool IsLineEnd(QChar c)
{
    return c == CR || c == LF;
}

// The reason a device gives, or a plain one when it gives none (a short write sets no error).
QString ReasonOf(const QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError)
        return QStringLiteral("Not all of the file could be written; the disk may be full.");
    return file.errorString();
}

} // namespace

bool WriteAllBytes(QFileDevice &file, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<qsizetype>(n);
    }
    return true;
}

bool FlushToDisk(QFileDevice &file, QString &reason)
{
    // A flush that gets only part of Qt's buffer out fails without the system's reason; the one that
    // gets no further has it.
    qint64 pending = file.bytesToWrite();
    while (!file.flush()) {
        const qint64 left = file.bytesToWrite();
        if (left == 0 || left >= pending) {
            reason = ReasonOf(file);
            return false;
        }
        pending = left;
    }
    // Some file systems report a lack of space only when the data goes to the disk. Devices that
    // cannot be synced are not files on a disk: nothing is lost there.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
        reason = qt_error_string(errno);
        return false;
    }
    return true;
}

namespace {

[[noreturn]] void FailSaveFile(QSaveFile &file, const QString &reason)
{
    file.cancelWriting();
    throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(file.fileName(), reason));
}

} // namespace

void WriteSaveFile(QSaveFile &file, const QByteArray &bytes)
{
    if (WriteAllBytes(file, bytes))
        return;
    // A write that got only part of the way out carries no reason of the system's: flushing what is
    // left finds it.
    QString reason;
    FailSaveFile(file, FlushToDisk(file, reason) ? ReasonOf(file) : reason);
}

void CommitSaveFile(QSaveFile &file)
{
    QString reason;
    if (!FlushToDisk(file, reason))
        FailSaveFile(file, reason);
    if (!file.commit())
        FailSaveFile(file, ReasonOf(file));
}

TTextFile::TTextFile() = default;
TTextFile::~TTextFile() = default;

void TTextFile::Fail(const QString &what) const
{
    throw EInOutError(QStringLiteral("%1: %2").arg(what, FName));
}

void TTextFile::OpenRead(const QString &name)
{
    Close();
    FName = name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open file for reading"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Cannot read file"));
    OpenReadText(name, Windows1252ToString(bytes));
}

void TTextFile::OpenReadText(const QString &name, const QString &text)
{
    Close();
    FName = name;
    FContent = text;
    FPosition = 0;
    FReading = true;
}

void TTextFile::OpenWriteToMemory(const QString &name)
{
    Close();
    FName = name;
    FWritten.clear();
    FToMemory = true;
}

void TTextFile::Seek(qsizetype position)
{
    CheckReading();
    if (position < 0 || position > FContent.size())
        Fail(QStringLiteral("Seek beyond end of file"));
    FPosition = position;
}

void TTextFile::OpenWrite(const QString &name)
{
    Close();
    FName = name;
    // A file that exists must be writable by us, as it would be when written in place.
    if (QFileInfo::exists(name)) {
        QFile existing(name);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            Fail(QStringLiteral("Cannot open file for writing"));
    }
    FOutput = std::make_unique<QSaveFile>(name);
    if (!FOutput->open(QIODevice::WriteOnly)) {
        FOutput.reset();
        Fail(QStringLiteral("Cannot open file for writing"));
    }
}

void TTextFile::Close()
{
    FReading = false;
    FToMemory = false;
    FContent.clear();
    FPosition = 0;
    if (!FOutput)
        return;
    const std::unique_ptr<QSaveFile> output = std::move(FOutput);
    CommitSaveFile(*output);
}

void TTextFile::CheckReading() const
{
    if (!FReading)
        Fail(QStringLiteral("File not open for reading"));
}

bool TTextFile::Eof() const
{
    CheckReading();
    return FPosition >= FContent.size();
}

bool TTextFile::Eoln() const
{
    return Eof() || IsLineEnd(PeekChar());
}

QChar TTextFile::PeekChar() const
{
    if (Eof())
        Fail(QStringLiteral("Read beyond end of file"));
    return FContent.at(FPosition);
}

QChar TTextFile::ReadChar()
{
    const QChar c = PeekChar();
    ++FPosition;
    return c;
}

QString TTextFile::ReadLine()
{
    QString line;
    while (!Eoln())
        line += ReadChar();
    if (!Eof() && ReadChar() == CR && !Eof() && PeekChar() == LF)
        ReadChar();
    return line;
}

namespace {

// The first character of the text that Windows-1252 has no byte for (a pair of code units for one
// beyond the basic plane).
QString FirstCharacterWithoutByte(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bool lossless = false;
        TextToAnsi(text.mid(i, length), &lossless);
        if (!lossless)
            return text.mid(i, length);
        i += length - 1;
    }
    return QString();
}

} // namespace

void TTextFile::Write(const QString &text)
{
    if (!FOutput && !FToMemory)
        Fail(QStringLiteral("File not open for writing"));
    bool lossless = false;
    const QByteArray bytes = TextToAnsi(text, &lossless);
    if (!lossless) {
        // The file is abandoned: a later Close has nothing to commit.
        if (FOutput)
            FOutput->cancelWriting();
        FOutput.reset();
        throw EInOutError(QStringLiteral("Cannot write \"%1\" to \"%2\": the character \"%3\" cannot be "
                                         "kept in this kind of file. Please change the text.")
                              .arg(text.trimmed(), FName, FirstCharacterWithoutByte(text)));
    }
    if (FToMemory) {
        FWritten += bytes;
        return;
    }
    try {
        WriteSaveFile(*FOutput, bytes);
    } catch (const EInOutError &) {
        // The file is abandoned: a later Close has nothing to commit.
        FOutput.reset();
        throw;
    }
}

QString ReadDelimiters = QStringLiteral(" \r\n");

void SetDefaultReadDelimiters()
{
    ReadDelimiters = QStringLiteral(" \r\n");
}

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Blanks that an integer field may start with: space, character 7 and tab (line ends are not blanks).
bool IsIntegerBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(7) || c == QLatin1Char('\t');
}

// Reads one of the three parts of a date or a time; a failure skips one character and tries again,
// which lets separators such as " - " through.
int ReadDatePart(TTextFile &f)
{
    try {
        return ReadInteger(f);
    } catch (const Exception &) {
        ReadCharUnlessEoln(f);
        return ReadInteger(f);
    }
}

// The platform's formatted number read: skips blanks and line ends, then takes a sign, digits and,
// for a real, a fraction and an exponent, stopping before the first character that cannot continue
// the number. Only blanks and line ends up to the end of the file read as 0, as the platform reads
// them. Anything else that is not a number is an input/output error, as the platform reports it.
QString ReadNumberText(TTextFile &f, bool real)
{
    const auto invalid = [&f]() {
        return EInOutError(QStringLiteral("Invalid numeric input: ") + f.FileName());
    };
    while (!f.Eof() && f.PeekChar() <= QLatin1Char(' '))
        f.ReadChar();
    if (f.Eof())
        return QStringLiteral("0");
    QString text;
    const auto takeIf = [&f, &text](auto accept) {
        if (f.Eof() || !accept(f.PeekChar()))
            return false;
        text += f.ReadChar();
        return true;
    };
    const auto isSign = [](QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); };
    const auto takeDigits = [&]() {
        int count = 0;
        while (takeIf(IsDigit))
            ++count;
        return count;
    };
    takeIf(isSign);
    int digits = takeDigits();
    if (real && takeIf([](QChar c) { return c == QLatin1Char('.'); }))
        digits += takeDigits();
    if (digits == 0)
        throw invalid();
    if (real && takeIf([](QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); })) {
        takeIf(isSign);
        if (takeDigits() == 0)
            throw invalid();
    }
    // std::from_chars takes no plus sign.
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    return text;
}

template <typename T> T NumberFromText(TTextFile &f, const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    T value{};
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        throw EInOutError(QStringLiteral("Invalid numeric input: ") + f.FileName());
    return value;
}

// Skips blanks, tabs and line ends, then takes the characters up to the next one below code 33, at
// most maxLength of them. Empty at the end of the file.
QString ReadNumberWord(TTextFile &f, int maxLength)
{
    while (!f.Eof() && f.PeekChar() <= QLatin1Char(' '))
        f.ReadChar();
    QString word;
    while (!f.Eof() && f.PeekChar() > QLatin1Char(' ') && word.size() < maxLength)
        word += f.ReadChar();
    return word;
}

template <typename T> T ReadTextNumber(TTextFile &f, int maxLength, bool real)
{
    QString word = ReadNumberWord(f, maxLength);
    if (word.isEmpty())
        return 0;
    if (!IsDecimalNumberText(word, real))
        throw EInOutError(QStringLiteral("Invalid numeric input: ") + f.FileName());
    if (word.startsWith(QLatin1Char('+')))
        word.remove(0, 1);
    return NumberFromText<T>(f, word);
}

} // namespace

void OpenTextForRead(TTextFile &f, const QString &name)
{
    f.OpenRead(name);
}

void OpenTextForWrite(TTextFile &f, const QString &name)
{
    f.OpenWrite(name);
}

QString ReadToken(TTextFile &f)
{
    QString token;
    while (!f.Eoln()) {
        const QChar c = f.ReadChar();
        if (!ReadDelimiters.contains(c)) {
            token += c;
            break;
        }
    }
    if (token.isEmpty())
        return token;
    while (!f.Eoln()) {
        const QChar c = f.ReadChar();
        if (ReadDelimiters.contains(c))
            break;
        token += c;
    }
    return token;
}

int32_t ReadInteger(TTextFile &f)
{
    const auto invalid = []() { return EJarnFileException(QStringLiteral("Invalid integer format")); };
    QChar c;
    do {
        // A line end is no integer; it is left for the caller so that the reader never slips into the
        // next line, whether lines end in CR LF or LF alone.
        if (!f.Eof() && f.Eoln())
            throw invalid();
        c = f.ReadChar();
    } while (IsIntegerBlank(c));
    if (!IsDigit(c))
        throw invalid();
    QString digits;
    while (IsDigit(c)) {
        digits += c;
        if (f.Eoln())
            break;
        // The first character after the number is consumed and lost: it is the separator.
        c = f.ReadChar();
    }
    return StrToInt(digits);
}

TDateTime ReadDate(TTextFile &f)
{
    const int day = ReadDatePart(f);
    const int month = ReadDatePart(f);
    int year = ReadDatePart(f);
    if (year < 100)
        year += 1900;
    if (!YearInRange(year) || !MonthInRange(month) || !DayInRange(day))
        return 0;
    return EncodeDate(year, month, day);
}

TDateTime ReadTime(TTextFile &f)
{
    const int hour = ReadDatePart(f);
    const int minute = ReadDatePart(f);
    const int second = ReadDatePart(f);
    if (!HourInRange(hour) || !MinuteInRange(minute) || !SecondInRange(second))
        return 0;
    return EncodeTime(hour, minute, second, 0);
}

TDateTime ReadDateTime(TTextFile &f)
{
    const TDateTime date = ReadDate(f);
    return ComposeDateTime(date, ReadTime(f));
}

bool TryReadDateTime(TTextFile &f, TDateTime &value)
{
    int parts[6] = {};
    try {
        for (int &part : parts)
            part = ReadDatePart(f);
    } catch (const Exception &) {
        return false;
    }
    const int year = parts[2] < 100 ? parts[2] + 1900 : parts[2];
    TDateTime date = 0, time = 0;
    if (!YearInRange(year) || !TryEncodeDate(year, parts[1], parts[0], date) ||
        !TryEncodeTime(parts[3], parts[4], parts[5], 0, time))
        return false;
    value = ComposeDateTime(date, time);
    return true;
}

QString ReadLine(TTextFile &f)
{
    return f.ReadLine();
}

void ReadNextLine(TTextFile &f)
{
    f.ReadLine();
}

QChar ReadCharUnlessEoln(TTextFile &f)
{
    return f.Eoln() ? QChar() : f.ReadChar();
}

void SkipChars(TTextFile &f, int n)
{
    for (int i = 0; i < n; ++i)
        ReadCharUnlessEoln(f);
}

QString ReadChars(TTextFile &f, int n)
{
    // The character before a line end is read but not kept: fields that end their line lose their
    // last character, as the files written for this reader expect. The line end itself stays.
    QString result;
    for (int i = 0; i < n && !f.Eoln(); ++i) {
        const QChar c = f.ReadChar();
        if (f.Eoln())
            break;
        result += c;
    }
    return result;
}

QString ReadUntilChar(TTextFile &f, QChar c)
{
    QString result;
    while (!f.Eof()) {
        const QChar read = f.ReadChar();
        result += read;
        if (read == c)
            break;
    }
    return result;
}

QString ReadUpToColon(TTextFile &f, bool keepColon)
{
    QString result = ReadUntilChar(f, QLatin1Char(':'));
    if (!keepColon)
        result.chop(1);
    return result;
}

QString ReadTextUntil(TTextFile &f, const QString &terminator)
{
    QString result;
    while (true) {
        QString line = f.ReadLine().trimmed();
        const qsizetype found = line.indexOf(terminator);
        if (found > 0)
            line.truncate(found);
        if (found != 0 && !line.isEmpty())
            result += QStringLiteral("\r\n") + line;
        if (found >= 0 || f.Eof())
            break;
    }
    return result.trimmed();
}

bool ReadBooleanChoice(TTextFile &f, const QString &first, const QString &second)
{
    const QString token = ReadToken(f).toUpper();
    if (token == first.toUpper())
        return true;
    if (token == second.toUpper())
        return false;
    throw EJarnFileException(
        QStringLiteral("\"%1\" or \"%2\" expected, \"%3\" found").arg(first, second, token));
}

int32_t ReadLineInteger(TTextFile &f)
{
    if (f.Eoln())
        return 0;
    return NumberFromText<int32_t>(f, ReadNumberText(f, false));
}

long double ReadLineExtended(TTextFile &f)
{
    if (f.Eoln())
        return 0;
    return NumberFromText<long double>(f, ReadNumberText(f, true));
}

bool IsDecimalNumberText(const QString &text, bool real)
{
    qsizetype i = 0;
    const auto takeDigits = [&]() {
        const qsizetype start = i;
        while (i < text.size() && IsDigit(text.at(i)))
            ++i;
        return i - start;
    };
    const auto take = [&](const char *chars) {
        if (i < text.size() && QLatin1String(chars).contains(text.at(i))) {
            ++i;
            return true;
        }
        return false;
    };
    take("+-");
    qsizetype digits = takeDigits();
    if (real && take("."))
        digits += takeDigits();
    if (digits == 0)
        return false;
    if (real && take("eE")) {
        take("+-");
        if (takeDigits() == 0)
            return false;
    }
    return i == text.size();
}

namespace {

// The characters of one field: blanks and tabs skipped up to it, the line end never crossed.
std::optional<QString> ReadFieldWord(TTextFile &f)
{
    while (!f.Eoln() && (f.PeekChar() == QLatin1Char(' ') || f.PeekChar() == QLatin1Char('\t')))
        f.ReadChar();
    if (f.Eoln())
        return std::nullopt;
    QString word;
    while (!f.Eoln() && f.PeekChar() > QLatin1Char(' '))
        word += f.ReadChar();
    return word;
}

} // namespace

QString WithDecimalPoint(const QString &number)
{
    if (number.count(QLatin1Char(',')) != 1 || number.contains(QLatin1Char('.')))
        return number;
    QString text = number;
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

std::optional<int32_t> ReadFieldInteger(TTextFile &f)
{
    std::optional<QString> word = ReadFieldWord(f);
    if (!word)
        return std::nullopt;
    if (!IsDecimalNumberText(*word, false))
        throw EInOutError(QStringLiteral("Invalid numeric input: ") + f.FileName());
    if (word->startsWith(QLatin1Char('+')))
        word->remove(0, 1);
    return NumberFromText<int32_t>(f, *word);
}

std::optional<long double> ReadFieldExtended(TTextFile &f)
{
    std::optional<QString> word = ReadFieldWord(f);
    if (!word)
        return std::nullopt;
    *word = WithDecimalPoint(*word);
    if (!IsDecimalNumberText(*word, true))
        throw EInOutError(QStringLiteral("Invalid numeric input: ") + f.FileName());
    if (word->startsWith(QLatin1Char('+')))
        word->remove(0, 1);
    return NumberFromText<long double>(f, *word);
}

int32_t ReadTextInteger(TTextFile &f)
{
    return ReadTextNumber<int32_t>(f, 32, false);
}

long double ReadTextExtended(TTextFile &f)
{
    return ReadTextNumber<long double>(f, 64, true);
}

bool WriteText(TTextFile &f, const QString &s)
{
    f.Write(s);
    return true;
}

bool WriteInteger(TTextFile &f, int64_t n)
{
    return WriteText(f, QString::number(n));
}

bool WriteRightAlignedInteger(TTextFile &f, int64_t n, int width)
{
    return WriteText(f, QString::number(n).rightJustified(width, QLatin1Char(' ')));
}

bool WriteZeroPaddedInteger(TTextFile &f, int64_t n, int width)
{
    // The sign goes in front of the zeros: -7 in four characters is -007.
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    const QString digits = QString::number(n).remove(QLatin1Char('-'));
    return WriteText(f, sign + digits.rightJustified(width - sign.size(), QLatin1Char('0')));
}

bool WriteFormattedDateTime(TTextFile &f, const QString &pattern, TDateTime t)
{
    return WriteText(f, FormatDateTime(pattern, t));
}

namespace {

// Parts joined by a separator that is copied as it is, never read as a pattern letter.
QString JoinFormatted(const char *const parts[3], const QString &separator, TDateTime t)
{
    return FormatDateTime(QLatin1String(parts[0]), t) + separator +
           FormatDateTime(QLatin1String(parts[1]), t) + separator +
           FormatDateTime(QLatin1String(parts[2]), t);
}

} // namespace

bool WriteDateWithSeparator(TTextFile &f, const QString &separator, TDateTime t)
{
    static const char *const parts[3] = {"dd", "mm", "yyyy"};
    return WriteText(f, JoinFormatted(parts, separator, t));
}

bool WriteDateSpaced(TTextFile &f, TDateTime t)
{
    return WriteDateWithSeparator(f, QStringLiteral(" "), t);
}

bool WriteDate(TTextFile &f, TDateTime t)
{
    return WriteDateWithSeparator(f, QStringLiteral("\\"), t);
}

bool WriteTimeWithSeparator(TTextFile &f, const QString &separator, TDateTime t)
{
    static const char *const parts[3] = {"hh", "nn", "ss"};
    return WriteText(f, JoinFormatted(parts, separator, t));
}

bool WriteTime(TTextFile &f, TDateTime t)
{
    return WriteTimeWithSeparator(f, QStringLiteral(":"), t);
}

bool WriteShortDayName(TTextFile &f, TDateTime t)
{
    return WriteText(f, FormatDateTime(QStringLiteral("ddd"), t));
}

QString ExtendedText(long double x)
{
    constexpr int Width = 23;
    if (std::isnan(x))
        return QStringLiteral("Nan").rightJustified(Width);
    if (std::isinf(x))
        return QString::fromLatin1(x > 0 ? "+Inf" : "-Inf").rightJustified(Width);
    // std::to_chars ignores the locale: "1.25000000000000e+02".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e);
    if (!mantissa.startsWith(QLatin1Char('-')))
        mantissa.prepend(QLatin1Char(' '));
    return mantissa + QStringLiteral("E%1%2")
                          .arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(std::abs(exponent), 4, 10, QLatin1Char('0'));
}

bool WriteExtended(TTextFile &f, long double x)
{
    return WriteText(f, ExtendedText(x));
}

bool WriteFixedWidthText(TTextFile &f, const QString &s, int width)
{
    return WriteText(f, s.left(width).leftJustified(width, QLatin1Char(' ')));
}

bool WriteBooleanText(TTextFile &f, bool flag, const QString &first, const QString &second)
{
    return WriteText(f, flag ? first : second);
}

bool WriteLineBreak(TTextFile &f)
{
    return WriteText(f, QStringLiteral("\r\n"));
}

bool WriteComma(TTextFile &f)
{
    return WriteText(f, QStringLiteral(","));
}

bool WriteSpace(TTextFile &f)
{
    return WriteText(f, QStringLiteral(" "));
}

namespace {

const QChar PathDelimiter = QLatin1Char('/');

// Blanks and control characters on the right removed.
QString RightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The file part of a name: what follows its last folder delimiter.
QString FilePart(const QString &name)
{
    return name.mid(name.lastIndexOf(PathDelimiter) + 1);
}

// Position of the extension's dot, or -1 when the file part has none.
qsizetype ExtensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > name.lastIndexOf(PathDelimiter) ? dot : -1;
}

} // namespace

void SaveFilesTogether(const QStringList &names, const QList<QByteArray> &contents)
{
    std::vector<std::unique_ptr<QSaveFile>> files;
    const auto fail = [&files](const QSaveFile &file, const QString &reason) {
        for (const std::unique_ptr<QSaveFile> &other : files)
            other->cancelWriting();
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(file.fileName(), reason));
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        files.push_back(std::make_unique<QSaveFile>(names.at(i)));
        QSaveFile &file = *files.back();
        if (!file.open(QIODevice::WriteOnly))
            fail(file, file.errorString());
        QString reason;
        if (!WriteAllBytes(file, contents.at(i)) || !FlushToDisk(file, reason))
            fail(file, reason.isEmpty() ? ReasonOf(file) : reason);
    }
    // Every file is whole on the disk: what is left is the renames.
    for (const std::unique_ptr<QSaveFile> &file : files)
        if (!file->commit())
            fail(*file, ReasonOf(*file));
}

QString FindFileIgnoringCase(const QString &path)
{
    if (FileExistsFollowingLinks(path))
        return path;
    const QString folder = path.left(path.lastIndexOf(PathDelimiter) + 1);
    const QString name = FilePart(path);
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return QString();
}

void ListFilesWithExtension(QStringList &list, const QString &folder, const QString &ext)
{
    ListFilesMatching(list, folder, QStringLiteral("*"), ext);
}

void ListFilesMatching(QStringList &list, const QString &folder, const QString &pattern, const QString &ext)
{
    const QString prefix = AddTrailingBackslash(folder);
    // Names match without regard to letter case, as the files come from Windows.
    const QDir dir(folder, pattern + EnsureLeadingDot(ext), QDir::Name | QDir::IgnoreCase,
                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : dir.entryList())
        list.append(prefix + name);
}

bool IsDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool FolderExists(const QString &path)
{
    return IsDirectory(path);
}

bool FileExistsFollowingLinks(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool DeleteFileForced(const QString &path)
{
    QFile file(path);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return file.remove();
}

QString GetApplicationFolder()
{
    const QString folder = QCoreApplication::instance()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return AddTrailingBackslash(folder);
}

QString GetAppDataFolder()
{
    return RemoveTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString AddTrailingBackslash(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString result = RightTrimmed(path);
    if (!result.endsWith(PathDelimiter))
        result += PathDelimiter;
    return result;
}

QString RemoveTrailingBackslash(const QString &path)
{
    if (path.isEmpty())
        return path;
    QString result = RightTrimmed(path);
    if (result.endsWith(PathDelimiter))
        result.chop(1);
    return result;
}

QString EnsureLeadingDot(const QString &ext)
{
    return ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
}

QString ChangeExtension(const QString &name, const QString &ext)
{
    const qsizetype dot = ExtensionDot(name);
    return (dot < 0 ? name : name.left(dot)) + ext;
}

QString ReplaceFolder(const QString &name, const QString &folder)
{
    return AddTrailingBackslash(folder) + FilePart(name);
}

QString ChangeExtensionAndFolder(const QString &name, const QString &folder, const QString &ext)
{
    return ReplaceFolder(ChangeExtension(name, ext), folder);
}

QString FileNameWithoutExtension(const QString &name)
{
    return ChangeExtensionAndFolder(name, QString(), QString());
}

QString FileExtension(const QString &name)
{
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}
