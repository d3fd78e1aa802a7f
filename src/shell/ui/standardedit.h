#pragma once
// The main window's Cut, Copy, Paste and Delete act on the focused control: on a window or control that
// takes them itself (the data sheet's selected range), else on a focused text field.

class QWidget;

enum class TStandardEdit
{
    Cut,
    Copy,
    Paste,
    Delete
};

// A window or control with edits of its own; the nearest one around the focused control answers.
class IStandardEditTarget
{
public:
    virtual ~IStandardEditTarget() = default;
    virtual bool StandardEditEnabled(TStandardEdit edit) const = 0;
    virtual void StandardEdit(TStandardEdit edit) = 0;
};

// Whether the edit applies to the focused control; false without one.
bool StandardEditEnabled(QWidget *focus, TStandardEdit edit);
// Does the edit on the focused control, when it applies.
void DoStandardEdit(QWidget *focus, TStandardEdit edit);

// The focused control's own text editing, whatever window it sits in: what a target falls back on for
// the edits it declines.
bool TextEditEnabled(QWidget *focus, TStandardEdit edit);
void DoTextEdit(QWidget *focus, TStandardEdit edit);
