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
#include <QMenu>

void TfMDE::CreateClipboardActions()
{
    const auto make = [this](const QString &caption, const QKeySequence &shortcut, TEditCommand command,
                             std::function<void(QLineEdit &)> textOperation) {
        auto *action = new QAction(caption, this);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, caption, command, textOperation] {
            Run(caption, [&] {
                if (!ExecuteEditCommand(command) && pnlMain->Editor()->hasFocus())
                    textOperation(*pnlMain->Editor());
            });
        });
        addAction(action);
        return action;
    };
    actnCut = make(QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), ecCut,
                   [](QLineEdit &edit) { edit.cut(); });
    actnCopy = make(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), ecCopy,
                    [](QLineEdit &edit) { edit.copy(); });
    actnPaste = make(QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), ecPaste,
                     [](QLineEdit &edit) { edit.paste(); });
    actnDelete = make(QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), ecDelete,
                      [](QLineEdit &edit) { edit.del(); });
}

bool TfMDE::EditCommandEnabled(TEditCommand command) const
{
    const bool editing = FEditing == tsYes && RecordL() && !RecordL()->IsReadOnly();
    switch (command) {
    case ecCut:
    case ecDelete:
        return FHasSelection && editing;
    case ecCopy:
        return FHasSelection && RecordL();
    case ecPaste:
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

bool TfMDE::ExecuteEditCommand(TEditCommand command)
{
    if (!EditCommandEnabled(command))
        return false;
    CommitPendingCell();
    const QString locked = QString::fromLatin1(ClipboardLockedMessage);
    if (command == ecCopy) {
        try {
            CopyRecordSnippet(*RecordL(), true, true, FSelEndDT, FSelStartDT);
        } catch (const Exception &) {
            ShowMessage(locked);
            return false;
        }
        return true;
    }
    if (command == ecPaste) {
        TCachedForm<TfInsertPasteSpace> dialog = TJarnForm::CreateForm<TfInsertPasteSpace>();
        if (dialog->exec() != QDialog::Accepted)
            return false;
        if (!ReadyToEdit())
            return true;
        const TMDEItemKinds kinds = dialog->Kinds();
        TProcessMessageInPopup messages;
        try {
            PasteRecordSnippet(*RecordE(), dialog->MoveForward(), kinds.Events, messages, kinds.Readings,
                               FocusedCellDateTime() - 1.0 / 48);
        } catch (const Exception &) {
            ShowMessage(locked);
            return false;
        }
        return true;
    }
    TCachedForm<TfCutRemoveSpace> dialog = TJarnForm::CreateForm<TfCutRemoveSpace>();
    if (dialog->exec() != QDialog::Accepted)
        // A cancelled delete is handled: the cell's text stays as it is.
        return command == ecDelete;
    if (!ReadyToEdit())
        return true;
    const TMDEItemKinds kinds = dialog->Kinds();
    TSpirometryRecord &record = *RecordE();
    {
        const TUpdateBracket updates(record);
        if (command == ecCut) {
            try {
                CopyRecordSnippet(record, kinds.Events, kinds.Readings, FSelEndDT, FSelStartDT);
            } catch (const Exception &) {
                ShowMessage(locked);
                return false;
            }
        }
        RemoveSelection(kinds.Events, kinds.Readings, dialog->MoveBackward());
    }
    ClearSelection();
    return true;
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
        pmImportReadings->addAction(action);
        return action;
    };
    actnImportEMW1 = make(QStringLiteral("From eMini-Wright"), QString(), TMeterImport::EMW1);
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
}

void TfMDE::UpdateImportActions()
{
    const bool writable = RecordL() && !RecordL()->IsReadOnly();
    for (QAction *action : pmImportReadings->actions())
        action->setEnabled(writable && MeterImport(static_cast<TMeterImport>(action->data().toInt())));
}
