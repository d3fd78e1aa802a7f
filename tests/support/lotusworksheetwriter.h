#pragma once
// Builds Lotus worksheet files (".WK1") record by record for tests and benchmarks: a 16-bit
// little-endian type, a 16-bit length and the data; cells carry a format byte, a column and a row
// counted from 0. Rows and columns are given from 1 here, as a spreadsheet numbers them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <limits>

class TLotusWorksheetWriter
{
public:
    explicit TLotusWorksheetWriter(quint16 version = 0x0406) { Record(0x00, Word(version)); }

    // The prefix only aligns the label; 0 leaves it out.
    TLotusWorksheetWriter &Label(int row, int column, const QString &text, char prefix = '\'')
    {
        QByteArray data = Cell(row, column);
        if (prefix)
            data.append(prefix);
        return Record(0x0F, data + text.toLatin1() + '\0');
    }
    TLotusWorksheetWriter &Number(int row, int column, double value)
    {
        return Record(0x0E, Cell(row, column) + Double(value));
    }
    TLotusWorksheetWriter &Integer(int row, int column, qint16 value)
    {
        return Record(0x0D, Cell(row, column) + Word(static_cast<quint16>(value)));
    }
    TLotusWorksheetWriter &Blank(int row, int column) { return Record(0x0C, Cell(row, column)); }
    // A formula whose last value was the number; its compiled form is one constant and the end.
    TLotusWorksheetWriter &Formula(int row, int column, double value)
    {
        const QByteArray compiled = QByteArray(1, '\0') + Double(value) + QByteArray(1, '\x03');
        return Record(0x10, Cell(row, column) + Double(value) + Word(quint16(compiled.size())) + compiled);
    }
    // A formula whose last value was a text: no number, then the text in a record of its own.
    TLotusWorksheetWriter &FormulaText(int row, int column, const QString &text)
    {
        Record(0x10, Cell(row, column) + Double(std::numeric_limits<double>::quiet_NaN()) + Word(0));
        return Record(0x33, Cell(row, column) + text.toLatin1() + '\0');
    }
    TLotusWorksheetWriter &Record(quint16 type, const QByteArray &data)
    {
        FBytes += Word(type) + Word(quint16(data.size())) + data;
        return *this;
    }

    // The records so far and the end record.
    QByteArray Bytes() const { return FBytes + Word(0x01) + Word(0); }
    // Without the end record.
    const QByteArray &Unended() const { return FBytes; }
    bool Write(const QString &fileName) const
    {
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.write(Bytes()) == Bytes().size();
    }

    static QByteArray Word(quint16 value)
    {
        const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
        return QByteArray(bytes, 2);
    }
    static QByteArray Double(double value)
    {
        char bytes[8];
        std::memcpy(bytes, &value, 8);
        return QByteArray(bytes, 8);
    }

private:
    static QByteArray Cell(int row, int column)
    {
        return QByteArray(1, '\xFF') + Word(quint16(column - 1)) + Word(quint16(row - 1));
    }

    QByteArray FBytes;
};
