/*
 * Carries one set of header edits over to many patient records. EnterData takes the chosen records
 * from the controller, combines their headers into one and lets the user edit a copy of it. The
 * difference between copy and combination is the list of changes, which the user confirms before
 * it is applied to the records. Cancelling a dialog or changing nothing ends the operation before
 * that step.
 */
#include "shell/ui/umanypatientdataentry.h"

#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/umemo.h"
#include "foundation/ui/uoconfirm.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "shell/ucontroller.h"
#include "shell/ui/ufallpatientheaderdataentry.h"
#include "shell/umanypatientdataentry_changes.h"

#include <QPushButton>

namespace {

// The confirmation with Cancel as its default button, for this one showing.
int ConfirmWithCancelDefault(int records, const QString &text)
{
    const TCachedForm<TOperationConfirm> confirm = TJarnForm::CreateForm<TOperationConfirm>();
    QList<QPushButton *> defaults;
    // Remembers which buttons were the default before moving it, so that they can be put back
    // after the showing. The caption must be exactly "Cancel" to match.
    for (QPushButton *button : confirm->findChildren<QPushButton *>()) {
        if (button->isDefault())
            defaults << button;
        button->setDefault(button->text() == QStringLiteral("Cancel"));
    }
    const int result = confirm->ShowModal(records, true, text);
    for (QPushButton *button : confirm->findChildren<QPushButton *>())
        button->setDefault(defaults.contains(button));
    return result;
}

void ShowLog(const QStringList &log)
{
    const TCachedForm<TFrmMemo> memo = TJarnForm::CreateForm<TFrmMemo>();
    for (const QString &line : log)
        memo->Add(line);
    memo->exec();
}

} // namespace

void TManyPatientDataEntry::EnterData(TFileController &controller)
{
    TProcessMessageInPopup messages;
    if (!controller.ShowModal(QStringLiteral("Many Patient Data Entry"), QStringLiteral("Edit"),
                              QStringLiteral("Keep the same"), messages))
        return;
    const std::vector<TSpirometryRecordContainer *> records = controller.DestRecords();
    const std::unique_ptr<TSpirometryRecordContainer> combined = CombineHeaders(records, messages);
    auto edited = std::make_unique<TSpirometryRecordContainer>();
    // The combined header stays untouched as the baseline; only the copy is edited, and a field
    // counts as changed by comparing the two.
    edited->Editable()->Copy(*combined->Locked(), true);
    {
        // The block lets go of the dialog before the confirmation is shown.
        const TCachedForm<TfAllPatientHeaderDataEntry> dialog =
            TJarnForm::CreateForm<TfAllPatientHeaderDataEntry>();
        if (dialog->ShowModal(*edited) != QDialog::Accepted)
            return;
    }
    // Both references point into the containers above, so edited and combined must live until the
    // changes are applied.
    const TDemographicReadOnly &editedHeader = *edited->Locked()->Demographic();
    const TDemographicReadOnly &combinedHeader = *combined->Locked()->Demographic();
    const QStringList changes = ListHeaderChanges(editedHeader, combinedHeader);
    if (changes.isEmpty()) {
        ShowMessage(QStringLiteral("No Changes"));
        return;
    }
    if (ConfirmWithCancelDefault(int(records.size()),
                                 QStringLiteral("You will be applying the following changes\n\n") +
                                     changes.join(QLatin1Char('\n'))) != QDialog::Accepted)
        return;
    QStringList log;
    try {
        // The log is filled through a reference, so lines written before an exception are still
        // there for the handler to add to.
        ApplyHeaderChanges(editedHeader, combinedHeader, controller, records, log);
    } catch (const std::exception &e) {
        // The records already done keep their changes: the user sees which they are.
        log << QString() << QStringLiteral("Stopped by an error: ") + ExceptionMessage(e);
    }
    // editedHeader refers into this container and must not be used from here on.
    edited.reset();
    ShowLog(log);
}
