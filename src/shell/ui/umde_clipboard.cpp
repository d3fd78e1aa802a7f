// The data sheet's cut, copy, paste and delete. A stretch of the record goes through the clipboard, asked
// about in the "Insert" and "Remove" dialogs; what the sheet declines is the focused cell's own text.

#include "shell/ui/umde.h"

#include "foundation/brackets.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "record/uobjects_record.h"
#include "shell/ui/umde_clipboarddialogs.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/urecordclipboard.h"

#include <QApplication>

bool TfMDE::EditCommandEnabled(TStandardEdit command) const
{
    const bool editing = FEditing == tsYes && RecordL() && !RecordL()->IsReadOnly();
    switch (command) {
    case TStandardEdit::Cut:
    case TStandardEdit::Delete:
        return FHasSelection && editing;
    case TStandardEdit::Copy:
        return FHasSelection && RecordL();
    case TStandardEdit::Paste:
        return editing && FocusedCellDateTime() > 0 && ClipboardHoldsRecordSnippet();
    }
    return false;
}

void TfMDE::RemoveSelection(bool events, bool readings, bool moveBack)
{
    TSpirometryList &timeline = *RecordE()->Timeline();
    timeline.DeleteTimeRange(events, readings, FSelStartDT, FSelEndDT);
    if (moveBack)
        timeline.IncrementDateTime(-(FSelEndDT - FSelStartDT), FSelStartDT);
}

bool TfMDE::ExecuteEditCommand(TStandardEdit command)
{
    if (!EditCommandEnabled(command))
        return false;
    CommitPendingCell();
    // Once the sheet has taken the command, nothing of it reaches the cell's text: a cancelled or failed
    // cut would otherwise cut the cell, and the emptied cell would take its readings with it.
    const QString locked = QString::fromLatin1(ClipboardLockedMessage);
    try {
        if (command == TStandardEdit::Copy) {
            CopyRecordSnippet(*RecordL(), true, true, FSelEndDT, FSelStartDT);
        } else if (command == TStandardEdit::Paste) {
            TCachedForm<TfInsertPasteSpace> dialog = TJarnForm::CreateForm<TfInsertPasteSpace>();
            if (dialog->exec() != QDialog::Accepted || !ReadyToEdit())
                return true;
            const TMDEItemKinds kinds = dialog->Kinds();
            TProcessMessageInPopup messages;
            PasteRecordSnippet(*RecordE(), dialog->MoveForward(), kinds.Events, messages, kinds.Readings,
                               FocusedCellDateTime() - 1.0 / 48);
        } else {
            TCachedForm<TfCutRemoveSpace> dialog = TJarnForm::CreateForm<TfCutRemoveSpace>();
            if (dialog->exec() != QDialog::Accepted || !ReadyToEdit())
                return true;
            const TMDEItemKinds kinds = dialog->Kinds();
            TSpirometryRecord &record = *RecordE();
            {
                const TUpdateBracket updates(record);
                if (command == TStandardEdit::Cut)
                    CopyRecordSnippet(record, kinds.Events, kinds.Readings, FSelEndDT, FSelStartDT);
                RemoveSelection(kinds.Events, kinds.Readings, dialog->MoveBackward());
            }
            ClearSelection();
        }
    } catch (const Exception &) {
        ShowMessage(locked);
    }
    return true;
}

bool TfMDE::StandardEditEnabled(TStandardEdit edit) const
{
    return EditCommandEnabled(edit) || TextEditEnabled(QApplication::focusWidget(), edit);
}

void TfMDE::StandardEdit(TStandardEdit edit)
{
    if (!ExecuteEditCommand(edit))
        DoTextEdit(QApplication::focusWidget(), edit);
}
