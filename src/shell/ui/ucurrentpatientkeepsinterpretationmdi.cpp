#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"

#include "analysis/ucalcobjects.h"
#include "record/uobjects_record.h"

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::copyInterpretation(TInterpretation &target) const
{
    if (!FClosing)
        target.Copy(*FInterpretation.Locked());
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::setInterpretation(
    const TInterpretationReadOnly &settings)
{
    if (FClosing)
        return;
    FInterpretation.Editable()->Copy(settings);
    AdjustInterpretation(FInterpretation);
    // Settings asked for anew: what they cannot do is told, even when earlier ones could not do it either.
    ForgetToldProblems();
    RecordChangedRecheck();
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::RequestShowMessage()
{
    if (const TSpirometryRecordReadOnly *record = RecordL())
        FInterpretation.Editable()->Copy(*record->Demographic()->Interpretation());
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SetCalculation(
    std::shared_ptr<const TSharedCalculation> calculation)
{
    TfCurrentSerialSpirometryRecordMDI::SetCalculation(std::move(calculation));
    const TCalculateTelvo2bScore *data = Data();
    // Later recalculations ask for what can be done.
    if (!FChecks.FInterpAsRequested && data && data->Interpreter())
        FInterpretation.Editable()->Copy(*data->Interpreter()->InterpretationReadOnly());
    FChecks.FValidInterpretation = true;
}
