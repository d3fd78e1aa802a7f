#pragma once
// The calculations of the record windows. A window asks for the calculation of its record with its
// interpretation settings; windows that ask the same of the same record, before the record changes
// again, share one calculation, so that a change to a record costs one calculation per set of
// settings however many windows show it. Settings that interpret the record alike (the data sheet's
// and the report's solar settings differ only in excluding readings marked not OK, which most records
// have none of) share one calculation's figures, each window seeing its own settings.
//
// Ownership: the windows own their calculations (shared); the cache only watches them, and forgets
// every calculation of a record as soon as the record changes or closes, because an interpreted
// reading refers to the record's own reading and is valid only until the record's next change.

#include "analysis/ucalcobjects.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_record.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// A message as the calculation sent it.
struct TSentMessage
{
    QString Caption, Text, Url;
};

// One calculation of a record: nullptr when the calculation raised, with the reason in Error.
struct TSharedCalculation
{
    std::unique_ptr<TCalculateTelvo2bScore> Data;
    // What the calculation reported to its sink, one line each.
    QStringList Messages;
    // The same messages whole, for a caller that passes them on to a sink of its own.
    std::vector<TSentMessage> Sent;
    QString Error;
    // The settings asked for.
    TInterpretationContainer Settings;
    // How much of the calculation was asked for; it serves any caller that asks for as much or less.
    TCalculationExtent Extent = TCalculationExtent::Everything;
};

class TSharedCalculations : private ISerialSpirometryRecordClient
{
public:
    // The calculation of the record with the settings, of at least the extent: one shared with an
    // earlier caller that asked the same since the record last changed, else a new one. Never raises.
    std::shared_ptr<const TSharedCalculation>
    Calculate(const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings,
              TCalculationExtent extent = TCalculationExtent::Everything);
    // How many calculations ran, for the benchmarks.
    int CalculationCount() const { return FCalculationCount; }

private:
    struct TRecordCalculations
    {
        TRecordSubscription Subscription;
        std::vector<std::weak_ptr<const TSharedCalculation>> Calculations;
        // The settings of the whole calculations asked for since the record's last change, and before
        // it: windows ask again after each change, in the order they were bound, so a caller that asks
        // for part of what another reads whole takes the whole calculation, to be shared with that one.
        std::vector<std::unique_ptr<TInterpretationContainer>> Whole, WholeBefore;
    };
    static bool AskedWhole(const std::vector<std::unique_ptr<TInterpretationContainer>> &asked,
                           const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings);
    void RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change) override;
    std::shared_ptr<const TSharedCalculation> Run(const TSpirometryRecordContainer &record,
                                                  const TInterpretationReadOnly &settings,
                                                  TCalculationExtent extent);
    // The calculation of the settings made of one whose settings interpret the record alike: its figures,
    // with the settings' own interpreter.
    static std::shared_ptr<const TSharedCalculation>
    Share(const std::shared_ptr<const TSharedCalculation> &alike, const TSpirometryRecordContainer &record,
          const TInterpretationReadOnly &settings);

    std::map<const TSpirometryRecordContainer *, TRecordCalculations> FRecords;
    int FCalculationCount = 0;
};

// The cache of the process. It holds only watching references, so its end with the process frees
// nothing of the program's.
TSharedCalculations &SharedCalculations();
