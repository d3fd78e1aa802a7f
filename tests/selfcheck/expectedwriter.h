#pragma once
// Writes the expected-value file of a calculation check from a calculation of the record with the
// check's settings, item by item as the file layouts lay them out. It is written from the layouts, not
// from the checks' reader, so that a check that reads an item out of step fails against it.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

class TSpirometryRecordReadOnly;

// One line of an expected-value file: its items and what stands between them.
struct TLayoutLine
{
    QStringList Items;
    QChar Separator = QLatin1Char(' ');
};

class TLayout
{
public:
    void Add(const QStringList &items, QChar separator = QLatin1Char(' '))
    {
        Lines.push_back({items, separator});
    }
    // Every line ends with CR LF.
    QByteArray Bytes() const;

    std::vector<TLayoutLine> Lines;
};

// The layout of the check's word for the record; "INTERPRETATION" takes the sequence of the day
// interpretation's first explanation.
TLayout ExpectedLayout(const QString &word, const TSpirometryRecordReadOnly &record);

// The texts the layouts write values in.
QString RealText(long double value);
QString SixIntegerDateTime(double value);
QString ThreeIntegerTime(double value);
