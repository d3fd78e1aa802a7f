// The data sheet's cut, copy, paste and delete, and its meter imports. A stretch of the record goes
// through the clipboard, asked about in the "Insert" and "Remove" dialogs; what the sheet declines is the
// focused cell's own text.

#include "shell/ui/umde.h"

#include "foundation/brackets.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "record/uobjects_record.h"
#include "shell/ui/umde_clipboarddialogs.h"
#include "shell/ui/umde_grid.h"
#include "shell/ui/umde_meterimports.h"
#include "shell/ui/urecordclipboard.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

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

// Meter imports

void TfMDE::CreateImportActions()
{
    const auto make = [this](const QString &caption, const QString &hint, TMeterImport import) {
        auto *action = new QAction(caption, this);
        action->setStatusTip(hint);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        action->setData(static_cast<int>(import));
        connect(action, &QAction::triggered, this, [this, caption, import] {
            Run(caption, [&] {
                CommitPendingCell();
                const TMeterImportFunction function = MeterImport(import);
                const TSpirometryRecordReadOnly *record = RecordL();
                if (!function || !record || record->IsReadOnly())
                    return;
                const TDateTime first = function(*RecordE());
                if (first > 0)
                    ScrollTo(first);
            });
        });
        return action;
    };
    actnImportEMW1 = make(QStringLiteral("From eMini-Wright"), QString(), TMeterImport::EMW1);
    actnImportMobilePhone = make(QStringLiteral("From PEF Logger"), QString(), TMeterImport::PEFLogger);
    actnImportMWD =
        make(QStringLiteral("From Telvo Mini-Wright Digital"),
             QStringLiteral("Import Readings from Mini Wright Digital Meter (must be an Telvo version)"),
             TMeterImport::MiniWrightDigital);
    actnImportAsma1 =
        make(QStringLiteral("From Vitalograph Asma-1"),
             QStringLiteral("Import Readings from Vitalograph Asma-1 Meter"), TMeterImport::Asma1);
    actnImportSmartRaveVuri =
        make(QStringLiteral("From Smart Peak Flow"),
             QStringLiteral("Import Readings from a Smart Peak Flow meter"), TMeterImport::SmartPeakFlow);
    pmImportReadings->addActions({actnImportEMW1, actnImportMWD, actnImportAsma1, actnImportSmartRaveVuri});
}

void TfMDE::UpdateImportActions()
{
    const bool writable = RecordL() && !RecordL()->IsReadOnly();
    for (QAction *action :
         {actnImportEMW1, actnImportMWD, actnImportAsma1, actnImportSmartRaveVuri, actnImportMobilePhone})
        action->setEnabled(writable && MeterImport(static_cast<TMeterImport>(action->data().toInt())));
}
