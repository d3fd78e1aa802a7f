#pragma once
// A record window with interpretation settings of its own, which the user may change for this window
// without changing the record. Binding a record starts the window on the record's settings; when the
// interpreter cannot use the settings as asked, the window takes the settings the interpreter used.

#include "record/uobjects_interpretation.h"
#include "shell/ui/ucurrentpatientmdi.h"

class TfCurrentSerialSpirometryRecordKeepsInterpretationMDI : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT

public:
    using TfCurrentSerialSpirometryRecordMDI::TfCurrentSerialSpirometryRecordMDI;

    const TInterpretationReadOnly *Interpretation() const { return FInterpretation.Locked(); }
    // A descendant may correct the settings before they are used.
    virtual void AdjustInterpretation(TInterpretationContainer &) {}
    // Copies the window's settings into the target, unless the window is closing.
    virtual void copyInterpretation(TInterpretation &target) const;
    // Unless closing: takes the settings, adjusts them and rechecks at once.
    virtual void setInterpretation(const TInterpretationReadOnly &settings);
    bool KeepsInterpretation() const override { return true; }
    virtual bool AllowUserChangeOfInterpretation() const { return true; }
    const TInterpretationReadOnly &GetInterpretation() const override { return *FInterpretation.Locked(); }

protected:
    void RequestShowMessage() override;
    // The window's own settings, for a descendant that starts from other settings than the record's.
    TInterpretation &OwnInterpretation() { return *FInterpretation.Editable(); }
    void SetCalculation(std::shared_ptr<const TSharedCalculation> calculation) override;
    // The window's own settings, for a descendant that keeps them in step with its record.
    TInterpretationContainer &InterpretationContainer() { return FInterpretation; }

private:
    TInterpretationContainer FInterpretation;
};
