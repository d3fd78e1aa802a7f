/*
 * Edits a comment or an opinion by filling a dialog from the old entry and, on OK, storing the
 * dialog's values as a new one. The two functions follow the same steps but differ in what they
 * carry over: a comment takes its dates from the dialog, an opinion keeps its old time. The user
 * name goes into the program options only after OK.
 */
#include "graphs_reports/ui/dialogs/ueditcomments.h"

#include "foundation/brackets.h"
#include "foundation/uoptions.h"
#include "graphs_reports/ui/dialogs/ufentercommentsfordaterange.h"
#include "graphs_reports/ui/dialogs/ufenteropinion.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_record.h"

namespace {

void RememberUserName(const QString &userName)
{
    if (TProgramOptions *options = RegisteredProgramOptions())
        options->UserName = userName;
}

} // namespace

// The index must be a valid position in AllComments(), as it is not checked here.
bool EditTelvoComment(TSpirometryRecordContainer &record, int index)
{
    TSpirometryRecord &editable = *record.Editable();
    TTelvoComment *old = editable.AllComments()->getComment(index)->Editable();
    const auto dialog = TJarnForm::CreateForm<TfenterTelvoComment>();
    const TProgramOptions *options = RegisteredProgramOptions();
    // The name offered is the current user's, not that of the old comment's author.
    dialog->setUserName(options ? options->UserName : QString());
    dialog->SuggestedDates()->Add(old->StartDate(), old->EndDate(), QStringLiteral("Existing Dates"));
    dialog->setExcluded(old->ExcludeReadings());
    dialog->setComments(old->Comment());
    dialog->setSerialSpirometryRecord(&record);
    dialog->setDatesEntered(true);
    if (dialog->ShowModal() != QDialog::Accepted)
        return false;
    {
        const TUpdateBracket updates(*editable.AllComments());
        editable.AddComment(dialog->UserName(), dialog->Comments(), dialog->StartDT(), dialog->EndDT(),
                            dialog->Excluded());
        // The old entry is still reached through its pointer after the addition, so adding must
        // not move or free existing entries.
        old->setDeleted(true);
    }
    RememberUserName(dialog->UserName());
    return true;
}

bool EditTelvoOpinion(TSpirometryRecordContainer &record, int index)
{
    TSpirometryRecord &editable = *record.Editable();
    TTelvoOpinion *old = editable.AllOpinions()->getOpinion(index)->Editable();
    const auto dialog = TJarnForm::CreateForm<TfEnterOpinion>();
    // Unlike a comment, an opinion opens with its former author's name.
    dialog->setTitles(QStringLiteral("Edit Opinion"), QStringLiteral("Opinion:"), old->UserName());
    dialog->setComments(old->Opinion());
    dialog->setVerdict(old->ExpertScore());
    dialog->setSerialSpirometryRecord(&record);
    if (dialog->ShowModal() != QDialog::Accepted)
        return false;
    {
        const TUpdateBracket updates(*editable.AllOpinions());
        // Passing old->DT() keeps the edited opinion at its original time instead of the time of
        // the edit.
        editable.AddOpinion(dialog->UserName(), dialog->Comments(), dialog->Verdict(), old->DT());
        old->setDeleted(true);
    }
    RememberUserName(dialog->UserName());
    return true;
}
