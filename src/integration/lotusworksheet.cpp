/*
 * Turns the bytes of a Lotus 1-2-3 worksheet into a TWorksheet of numbers and texts. The bytes are
 * a run of records, each a type word, a length word and that many bytes of data; TLotusParser
 * steps through them until the end record and applies the cell records in file order, so a later
 * one for a cell wins. TLotusWorksheetReader keeps the sheet of its last successful open and
 * answers cells from it, so StandardOpen has to succeed before a cell is asked for. Content that
 * breaks the format raises EInvalidWorksheet.
 */
#include "integration/lotusworksheet.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

enum TRecordType : quint16
{
    rtBeginning = 0x00,
    rtEnd = 0x01,
    rtBlank = 0x0C,
    rtInteger = 0x0D,
    rtNumber = 0x0E,
    rtLabel = 0x0F,
    rtFormula = 0x10,
    rtFormulaText = 0x33,
    rtPassword = 0x4B,
};

// The versions of the beginning record: 1-2-3 release 1A (.WKS) and release 2 (.WK1).
constexpr quint16 VersionWKS = 0x0404;
constexpr quint16 VersionWK1 = 0x0406;

// Format byte, column and row.
constexpr int CellHeaderSize = 5;

// One record's data, every read checked against its length.
class TRecord
{
public:
    TRecord(const char *data, int length, int offset) : Offset(offset), FData(data), FLength(length) {}

    // Where the record begins in the file.
    const int Offset;

    int Length() const { return FLength; }
    // Both bytes must lie inside the data, so callers test the length first. The low byte comes
    // first: 06 04 gives 0x0406. Without the unsigned casts a byte of 0x80 or more would be
    // sign-extended and spoil the other half.
    quint16 Word(int at) const
    {
        return static_cast<quint16>(static_cast<unsigned char>(FData[at]) |
                                    (static_cast<unsigned char>(FData[at + 1]) << 8));
    }
    double Double(int at) const
    {
        // Little-endian IEEE 754, as the machines that build Telvo store doubles.
        double value = 0;
        // Copied with memcpy because a value can begin at an odd address, where a double may not
        // be read directly.
        std::memcpy(&value, FData + at, sizeof value);
        return value;
    }
    // The NUL-ended Latin-1 text from the byte; the record's end ends it too.
    QString Text(int at) const
    {
        const char *start = FData + at;
        const auto size = static_cast<qsizetype>(FLength - at);
        const void *nul = std::memchr(start, 0, static_cast<size_t>(size));
        return QString::fromLatin1(start, nul ? static_cast<const char *>(nul) - start : size);
    }
    // The file counts rows and columns from 0, the sheet from 1: a row word of 4 is row 5.
    int Row() const { return Word(3) + 1; }
    int Column() const { return Word(1) + 1; }

private:
    const char *FData;
    int FLength;
};

class TLotusParser
{
public:
    TLotusParser(const QByteArray &bytes, const QString &fileName)
        : FBytes(bytes), FFileName(fileName), FSheet(QFileInfo(fileName).completeBaseName())
    {
    }

    TWorksheet Parse()
    {
        qsizetype at = 0;
        bool begun = false;
        for (;;) {
            if (FBytes.size() - at < 4)
                Fail(at, !begun                ? QStringLiteral("it does not begin as a Lotus worksheet")
                         : FBytes.size() == at ? QStringLiteral("the file ends without an end record")
                                               : QStringLiteral("a record is cut short"));
            const TRecord header(FBytes.constData() + at, 4, int(at));
            const quint16 type = header.Word(0);
            const quint16 length = header.Word(2);
            // Tested before the record is made, as TRecord only holds a pointer into the bytes.
            if (FBytes.size() - at - 4 < length)
                Fail(at, QStringLiteral("a record runs past the end of the file"));
            const TRecord record(FBytes.constData() + at + 4, length, int(at));
            if (!begun) {
                CheckBeginning(type, record);
                begun = true;
            } else if (type == rtEnd) {
                // Moves the sheet out, so a parser is good for one Parse; bytes after the end
                // record are not looked at.
                return std::move(FSheet);
            } else {
                Read(type, record);
            }
            // Each turn advances by at least the 4 header bytes, so a record of length 0 cannot
            // stall the loop; with 2 data bytes the next header is 6 further on.
            at += 4 + length;
        }
    }

private:
    [[noreturn]] void Fail(qsizetype at, const QString &reason) const
    {
        throw EInvalidWorksheet(
            QStringLiteral("%1 is not a valid worksheet file: %2 at byte %3").arg(FFileName, reason).arg(at));
    }

    void Need(const TRecord &record, int size) const
    {
        if (record.Length() < size)
            Fail(record.Offset, QStringLiteral("a record is too short for its type"));
    }

    void CheckBeginning(quint16 type, const TRecord &record) const
    {
        if (type != rtBeginning || record.Length() < 2 ||
            (record.Word(0) != VersionWKS && record.Word(0) != VersionWK1))
            Fail(record.Offset, QStringLiteral("it does not begin as a Lotus worksheet"));
    }

    void Read(quint16 type, const TRecord &record)
    {
        switch (type) {
        case rtPassword:
            Fail(record.Offset, QStringLiteral("it is protected by a password"));
        case rtBlank:
            Need(record, CellHeaderSize);
            FSheet.clear(record.Row(), record.Column());
            break;
        case rtInteger:
            Need(record, CellHeaderSize + 2);
            // The word is signed: 0xFFFF is stored as -1, not 65535.
            FSheet.setNumber(record.Row(), record.Column(), static_cast<qint16>(record.Word(CellHeaderSize)));
            break;
        case rtNumber:
            Need(record, CellHeaderSize + 8);
            SetNumber(record, record.Double(CellHeaderSize));
            break;
        case rtLabel:
            Need(record, CellHeaderSize);
            // The first character only aligns the label in its cell.
            FSheet.setText(record.Row(), record.Column(), record.Text(CellHeaderSize).mid(1));
            break;
        case rtFormula:
            // The last value, then the formula's size and its compiled form, which is not needed.
            Need(record, CellHeaderSize + 8 + 2);
            SetNumber(record, record.Double(CellHeaderSize));
            break;
        case rtFormulaText:
            Need(record, CellHeaderSize);
            // Unlike a label, this text has no leading alignment character to drop and is kept
            // whole.
            FSheet.setText(record.Row(), record.Column(), record.Text(CellHeaderSize));
            break;
        default:
            break;
        }
    }

    // A value that is no number (a formula's ERR or NA) leaves the cell empty.
    void SetNumber(const TRecord &record, double value)
    {
        // Infinity is turned away like NaN, and clearing also removes a value that an earlier
        // record gave the cell.
        if (std::isfinite(value))
            FSheet.setNumber(record.Row(), record.Column(), value);
        else
            FSheet.clear(record.Row(), record.Column());
    }

    // Only a reference, so the bytes must outlive the parser.
    const QByteArray &FBytes;
    const QString FFileName;
    TWorksheet FSheet;
};

} // namespace

TWorksheet ReadLotusWorksheet(const QByteArray &bytes, const QString &fileName)
{
    return TLotusParser(bytes, fileName).Parse();
}

TWorksheet ReadLotusWorksheetFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString()));
    // Asked before readAll, so an oversized file is not loaded into memory.
    if (file.size() > MaxWorksheetFileSize)
        throw EInvalidWorksheet(
            QStringLiteral("%1 is not a valid worksheet file: it is larger than 64 MiB").arg(fileName));
    return ReadLotusWorksheet(file.readAll(), fileName);
}

bool TLotusWorksheetReader::StandardOpen(const QString &fileName)
{
    // Cleared first, so after a failed open no cells of the former file are answered. Only
    // EInOutError becomes false; other exceptions reach the caller.
    FSheet.reset();
    try {
        FSheet = ReadLotusWorksheetFile(fileName);
    } catch (const EInOutError &) {
        return false;
    }
    return true;
}

const TWorksheet &TLotusWorksheetReader::Sheet() const
{
    // The cell getters all come through here, so asking before a successful open raises
    // EConvertError.
    if (!FSheet)
        throw EConvertError(QStringLiteral("No worksheet is open"));
    return *FSheet;
}

QString TLotusWorksheetReader::getCell(int row, int column)
{
    return Sheet().getCell(row, column);
}

TDateTime TLotusWorksheetReader::getCellDT(int row, int column)
{
    return Sheet().getCellDT(row, column);
}

long double TLotusWorksheetReader::getCellE(int row, int column)
{
    return Sheet().getCellE(row, column);
}
