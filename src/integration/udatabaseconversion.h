#pragma once
// What the conversions of meter programs' databases share: the records being built, the keys their
// joins and groupings compare (as the databases compare them), and the main window's wait bar.

#include "foundation/brackets.h"
#include "integration/utablesource.h"
#include "record/recordfileconverter.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>

class IProcessUserMessageNestable;
class IWaitBar;

// A record being converted, with its update bracket open until it is handed over or dropped; dropped
// records are freed with their conversion.
struct TConvertedRecord
{
    std::unique_ptr<TSpirometryRecordContainer> Record = std::make_unique<TSpirometryRecordContainer>();
    std::optional<TUpdateBracket<TSpirometryRecord>> Updates{std::in_place, *Record->Editable()};
    // The child of the caller's sink for this record's messages.
    IProcessUserMessageNestable *Sink = nullptr;

    TSpirometryRecord &Editable() { return *Record->Editable(); }
};

// Closes the record's bracket, sets the age from the date of birth (when one was given) and the
// earliest item, with the predicted values of that age when the header allows them, marks the record
// changed and passes it to the caller, who owns it from then on.
void HandOver(TConvertedRecord &converted, TReadRecords &records);

// The databases compare texts without letter case and numbers by value, in joins, groups and orders.
QString CompareKey(const QVariant &value);
// Orders as the databases do: null first, numbers by value before texts, texts without letter case.
struct TOrderKey
{
    int Kind = 0;
    double Number = 0;
    QString Text;

    bool operator<(const TOrderKey &other) const
    {
        return std::tie(Kind, Number, Text) < std::tie(other.Kind, other.Number, other.Text);
    }
};
TOrderKey OrderKey(const QVariant &value);

// The table that tells the database's kind: raises EFileOfAnotherKind when the database lacks it.
TDataRows ReadKindTable(ITableSource &source, const QString &name);

// The main window's wait bar, when one is free, from 0 to the maximum while the object lives.
class TConversionWaitBar
{
public:
    explicit TConversionWaitBar(int maximum);
    ~TConversionWaitBar();
    TConversionWaitBar(const TConversionWaitBar &) = delete;
    TConversionWaitBar &operator=(const TConversionWaitBar &) = delete;
    void StepIt();

private:
    IWaitBar *FBar;
};
