#include "shell/sharedcalculations.h"

#include "shell/uusermessageaddtostringlist.h"

#include <algorithm>

namespace {

// Keeps each message whole as well as in lines.
class TKeepingSink : public TProcessMessageInStrings
{
public:
    TKeepingSink(TSharedCalculation &calculation)
        : TProcessMessageInStrings(calculation.Messages, QString()), FSent(calculation.Sent)
    {
    }
    void processUserMessage(const QString &caption, const QString &text, const QString &url) override
    {
        FSent.push_back({caption, text, url});
        TProcessMessageInStrings::processUserMessage(caption, text, url);
    }

private:
    std::vector<TSentMessage> &FSent;
};

// Whether a calculation of the extent holds what a caller of the other extent reads.
bool Serves(TCalculationExtent extent, TCalculationExtent asked)
{
    return extent == TCalculationExtent::Everything || extent == asked;
}

} // namespace

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Calculate(const TSpirometryRecordContainer &record,
                               const TInterpretationReadOnly &settings, TCalculationExtent extent)
{
    // Inside an open bracket the record has changed without saying so yet: nothing is shared then.
    if (record.Locked()->Updating())
        return Run(record, settings, extent);
    auto found = FRecords.find(&record);
    if (found == FRecords.end()) {
        found = FRecords.emplace(&record, TRecordCalculations{}).first;
        found->second.Subscription = record.Locked()->RegisterClient(this);
    }
    TRecordCalculations &known = found->second;
    if (extent == TCalculationExtent::Everything) {
        if (!AskedWhole(known.Whole, *record.Locked(), settings)) {
            known.Whole.push_back(std::make_unique<TInterpretationContainer>());
            known.Whole.back()->Editable()->Copy(settings);
        }
    } else if (AskedWhole(known.WholeBefore, *record.Locked(), settings)) {
        extent = TCalculationExtent::Everything;
    }
    std::vector<std::weak_ptr<const TSharedCalculation>> &calculations = known.Calculations;
    std::erase_if(calculations, [](const auto &calculation) { return calculation.expired(); });
    std::shared_ptr<const TSharedCalculation> alike;
    for (const auto &watched : calculations) {
        std::shared_ptr<const TSharedCalculation> calculation = watched.lock();
        if (!calculation || !Serves(calculation->Extent, extent))
            continue;
        if (calculation->Settings.Locked()->EqualTo(settings))
            return calculation;
        if (!alike && calculation->Data &&
            InterpretAlike(*record.Locked(), *calculation->Settings.Locked(), settings))
            alike = calculation;
    }
    std::shared_ptr<const TSharedCalculation> calculation =
        alike ? Share(alike, record, settings) : Run(record, settings, extent);
    calculations.push_back(calculation);
    return calculation;
}

std::shared_ptr<const TSharedCalculation> TSharedCalculations::Run(const TSpirometryRecordContainer &record,
                                                                   const TInterpretationReadOnly &settings,
                                                                   TCalculationExtent extent)
{
    auto calculation = std::make_shared<TSharedCalculation>();
    calculation->Settings.Editable()->Copy(settings);
    calculation->Extent = extent;
    ++FCalculationCount;
    TKeepingSink sink(*calculation);
    try {
        calculation->Data = CalculateRecord(*record.Locked(), settings, sink, extent);
    } catch (const Exception &e) {
        calculation->Error = e.Message();
    } catch (const std::exception &e) {
        calculation->Error = QString::fromLocal8Bit(e.what());
    }
    if (!calculation->Error.isEmpty())
        calculation->Data.reset();
    return calculation;
}

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Share(const std::shared_ptr<const TSharedCalculation> &alike,
                           const TSpirometryRecordContainer &record, const TInterpretationReadOnly &settings)
{
    auto calculation = std::make_shared<TSharedCalculation>();
    calculation->Settings.Editable()->Copy(settings);
    // The same pseudo-days send the same messages.
    calculation->Messages = alike->Messages;
    calculation->Sent = alike->Sent;
    calculation->Extent = alike->Extent;
    calculation->Data = CalculateRecordAlike({alike, alike->Data.get()}, *record.Locked(), settings);
    return calculation;
}

bool TSharedCalculations::AskedWhole(const std::vector<std::unique_ptr<TInterpretationContainer>> &asked,
                                     const TSpirometryRecordReadOnly &record,
                                     const TInterpretationReadOnly &settings)
{
    return std::any_of(asked.begin(), asked.end(), [&](const auto &whole) {
        return whole->Locked()->EqualTo(settings) || InterpretAlike(record, *whole->Locked(), settings);
    });
}

void TSharedCalculations::RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change)
{
    const auto found = FRecords.find(record);
    if (found == FRecords.end())
        return;
    if (change == cClosing) {
        FRecords.erase(found);
        return;
    }
    TRecordCalculations &known = found->second;
    // Once windows have asked since the last change, what they asked is what the next round will ask;
    // several changes before the windows ask again leave it as it was.
    if (!known.Calculations.empty()) {
        known.WholeBefore = std::move(known.Whole);
        known.Whole.clear();
    }
    known.Calculations.clear();
}

TSharedCalculations &SharedCalculations()
{
    static TSharedCalculations calculations;
    return calculations;
}
