#include "shell/sharedcalculations.h"

#include "shell/uusermessageaddtostringlist.h"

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

} // namespace

std::shared_ptr<const TSharedCalculation>
TSharedCalculations::Calculate(const TSpirometryRecordContainer &record,
                               const TInterpretationReadOnly &settings)
{
    // Inside an open bracket the record has changed without saying so yet: nothing is shared then.
    if (record.Locked()->Updating())
        return Run(record, settings);
    auto found = FRecords.find(&record);
    if (found == FRecords.end()) {
        found = FRecords.emplace(&record, TRecordCalculations{}).first;
        found->second.Subscription = record.Locked()->RegisterClient(this);
    }
    std::vector<std::weak_ptr<const TSharedCalculation>> &calculations = found->second.Calculations;
    std::erase_if(calculations, [](const auto &calculation) { return calculation.expired(); });
    std::shared_ptr<const TSharedCalculation> alike;
    for (const auto &watched : calculations) {
        std::shared_ptr<const TSharedCalculation> calculation = watched.lock();
        if (!calculation)
            continue;
        if (calculation->Settings.Locked()->EqualTo(settings))
            return calculation;
        if (!alike && calculation->Data &&
            InterpretAlike(*record.Locked(), *calculation->Settings.Locked(), settings))
            alike = calculation;
    }
    std::shared_ptr<const TSharedCalculation> calculation =
        alike ? Share(alike, record, settings) : Run(record, settings);
    calculations.push_back(calculation);
    return calculation;
}

std::shared_ptr<const TSharedCalculation> TSharedCalculations::Run(const TSpirometryRecordContainer &record,
                                                                   const TInterpretationReadOnly &settings)
{
    auto calculation = std::make_shared<TSharedCalculation>();
    calculation->Settings.Editable()->Copy(settings);
    ++FCalculationCount;
    TKeepingSink sink(*calculation);
    try {
        calculation->Data = CalculateRecord(*record.Locked(), settings, sink);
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
    calculation->Data = CalculateRecordAlike({alike, alike->Data.get()}, *record.Locked(), settings);
    return calculation;
}

void TSharedCalculations::RecordChanged(TSpirometryRecordContainer *record, TRecordChangeType change)
{
    const auto found = FRecords.find(record);
    if (found == FRecords.end())
        return;
    if (change == cClosing)
        FRecords.erase(found);
    else
        found->second.Calculations.clear();
}

TSharedCalculations &SharedCalculations()
{
    static TSharedCalculations calculations;
    return calculations;
}
