/*
 * Routes Cut, Copy, Paste and Delete to whatever has the focus. The nearest edit target at or
 * above the focused widget decides alone: when it declines, nothing here tries the text field
 * instead. Without a target, the text functions handle line edits, spin boxes and both kinds of
 * text edit. Each public Do function asks its Enabled counterpart first, so the helpers that do
 * the edit run without checks of their own.
 */
#include "shell/ui/standardedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The search begins with the focused widget itself, so a control that is a target wins over a
// window that contains it. The interface is not a QObject, hence dynamic_cast. A null focus gives
// null.
IStandardEditTarget *TargetAround(QWidget *focus)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget())
        if (auto *target = dynamic_cast<IStandardEditTarget *>(widget))
            return target;
    return nullptr;
}

bool ClipboardHasText()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// A spin box edits through the line edit inside it.
QLineEdit *LineEditOf(QWidget *focus)
{
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

bool LineEditEnabled(const QLineEdit &line, TStandardEdit edit)
{
    // Any echo mode but Normal keeps the text off the clipboard, while Delete and Paste still work
    // on it.
    const bool secret = line.echoMode() != QLineEdit::Normal;
    switch (edit) {
    case TStandardEdit::Cut:
        return line.hasSelectedText() && !line.isReadOnly() && !secret;
    case TStandardEdit::Copy:
        return line.hasSelectedText() && !secret;
    case TStandardEdit::Paste:
        return !line.isReadOnly() && ClipboardHasText();
    case TStandardEdit::Delete:
        return line.hasSelectedText() && !line.isReadOnly();
    }
    return false;
}

void LineEditDo(QLineEdit &line, TStandardEdit edit)
{
    switch (edit) {
    case TStandardEdit::Cut:
        line.cut();
        break;
    case TStandardEdit::Copy:
        line.copy();
        break;
    case TStandardEdit::Paste:
        line.paste();
        break;
    case TStandardEdit::Delete:
        // With nothing selected, del() would remove the character after the cursor; the selection
        // test in LineEditEnabled prevents that.
        line.del();
        break;
    }
}

// A template because QTextEdit and QPlainTextEdit share these methods by name but not through a
// common base class.
template <class TText> bool TextControlEnabled(const TText &text, TStandardEdit edit)
{
    const bool selected = text.textCursor().hasSelection();
    switch (edit) {
    case TStandardEdit::Cut:
    case TStandardEdit::Delete:
        return selected && !text.isReadOnly();
    case TStandardEdit::Copy:
        return selected;
    case TStandardEdit::Paste:
        return !text.isReadOnly() && ClipboardHasText();
    }
    return false;
}

template <class TText> void TextControlDo(TText &text, TStandardEdit edit)
{
    switch (edit) {
    case TStandardEdit::Cut:
        text.cut();
        break;
    case TStandardEdit::Copy:
        text.copy();
        break;
    case TStandardEdit::Paste:
        text.paste();
        break;
    case TStandardEdit::Delete:
        // textCursor() returns a copy, but removing through it changes the document itself.
        text.textCursor().removeSelectedText();
        break;
    }
}

} // namespace

bool StandardEditEnabled(QWidget *focus, TStandardEdit edit)
{
    if (IStandardEditTarget *target = TargetAround(focus))
        return target->StandardEditEnabled(edit);
    return TextEditEnabled(focus, edit);
}

void DoStandardEdit(QWidget *focus, TStandardEdit edit)
{
    if (!StandardEditEnabled(focus, edit))
        return;
    if (IStandardEditTarget *target = TargetAround(focus))
        target->StandardEdit(edit);
    else
        DoTextEdit(focus, edit);
}

bool TextEditEnabled(QWidget *focus, TStandardEdit edit)
{
    if (!focus)
        return false;
    if (QLineEdit *line = LineEditOf(focus))
        return LineEditEnabled(*line, edit);
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return TextControlEnabled(*text, edit);
    if (auto *text = qobject_cast<QPlainTextEdit *>(focus))
        return TextControlEnabled(*text, edit);
    return false;
}

void DoTextEdit(QWidget *focus, TStandardEdit edit)
{
    // Checked here too because a target may call this directly, without passing through
    // DoStandardEdit.
    if (!TextEditEnabled(focus, edit))
        return;
    if (QLineEdit *line = LineEditOf(focus))
        LineEditDo(*line, edit);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        TextControlDo(*text, edit);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(focus))
        TextControlDo(*text, edit);
}
