/*
 * Edits a list of jobs as ticked rows. setJobs takes the list and fills the rows through
 * UpdateJobs; adding, renaming, removing and ticking then change the rows alone, and the list
 * itself is written when the owner calls getJobs. The two Add actions share one caption:
 * UpdateJobs shows either the one that asks for a text or the one that picks from the EPR tables.
 * Both ways of adding, and Rename, refuse a text that is already listed.
 */
#include "shell/ui/ufrjobs.h"

#include "foundation/jarnlists_strings.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/eprlookups.h"
#include "shell/headerlists.h"
#include "shell/ui/actionbutton.h"
#include "shell/ui/inputquery.h"
#include "shell/ui/ufeprselectvalue.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compares exactly, case included, so "Nurse" and "nurse" count as two jobs; -1 means the text is
// not listed.
int IndexOfText(const TJarnCheckListBox &list, const QString &text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == text)
            return i;
    return -1;
}

} // namespace

QString JobAlreadyEnteredMessage(const QString &text)
{
    return QStringLiteral("Job \"") + text + QStringLiteral("\" has already been entered.");
}

TfrJobs::TfrJobs(QWidget *parent)
    : QFrame(parent), clbJobs(new TJarnCheckListBox),
      actnDeleteJob(NewAction(this, QStringLiteral("Remove"))),
      actnRenameJob(NewAction(this, QStringLiteral("Rename"))),
      actnAddJobEPR(NewAction(this, QStringLiteral("Add"))),
      actnAddJob(NewAction(this, QStringLiteral("Add")))
{
    clbJobs->setObjectName(QStringLiteral("clbJobs"));
    actnAddJobEPR->setVisible(false);
    connect(actnAddJob, &QAction::triggered, this, &TfrJobs::AddJobClick);
    connect(actnAddJobEPR, &QAction::triggered, this, &TfrJobs::AddJobEPRClick);
    connect(actnRenameJob, &QAction::triggered, this, &TfrJobs::RenameJob);
    connect(actnDeleteJob, &QAction::triggered, this, &TfrJobs::DeleteJob);
    connect(clbJobs, &QListWidget::itemSelectionChanged, this, &TfrJobs::UpdateActions);
    // A double click goes round the Rename action, so the action's enabled state is checked here.
    connect(clbJobs, &QListWidget::itemDoubleClicked, this, [this] {
        if (actnRenameJob->isEnabled())
            RenameJob();
    });

    auto *buttons = new QVBoxLayout;
    for (QAction *action : {actnDeleteJob, actnRenameJob, actnAddJobEPR, actnAddJob})
        buttons->addWidget(ActionButton(action));
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clbJobs, 1);
    layout->addLayout(buttons);
    UpdateActions();
}

void TfrJobs::setJobs(TJarnStringList *jobs)
{
    FJobs = jobs;
    UpdateJobs();
}

void TfrJobs::UpdateJobs()
{
    const bool epr = EPRLookupsShown();
    actnAddJobEPR->setVisible(epr);
    actnAddJob->setVisible(!epr);
    clbJobs->clear();
    if (FJobs)
        AddJobs(*FJobs);
    UpdateActions();
}

void TfrJobs::AddJobs(const TJarnStringListReadOnly &jobs)
{
    // The rows are searched anew for each job, so a text repeated within the incoming list gives
    // one row, and a job already shown keeps its tick.
    for (int i = 0; i < jobs.Count(); ++i)
        if (IndexOfText(*clbJobs, jobs.getByIndex(i)) < 0)
            clbJobs->AddItem(jobs.getByIndex(i), QVariant(),
                             jobs.getBoolObject(i) ? Qt::Checked : Qt::Unchecked);
}

void TfrJobs::AddJob(const QString &text)
{
    if (IndexOfText(*clbJobs, text) >= 0)
        return ShowMessage(JobAlreadyEnteredMessage(text));
    clbJobs->AddItem(text, QVariant(), Qt::Checked);
    UpdateActions();
}

void TfrJobs::getJobs()
{
    if (!FJobs)
        return;
    // Both lists are filled in row order, so ticks[i] belongs to texts[i].
    QStringList texts;
    QList<bool> ticks;
    for (int i = 0; i < clbJobs->count(); ++i) {
        texts << clbJobs->item(i)->text();
        ticks << (clbJobs->item(i)->checkState() == Qt::Checked);
    }
    UpdateStringList(*FJobs, texts, &ticks);
}

void TfrJobs::AddJobClick()
{
    QString text;
    if (InputQuery(QStringLiteral("Job:"), text))
        AddJob(text);
}

void TfrJobs::AddJobEPRClick()
{
    IEPRLookups *lookups = EPRLookups();
    if (!lookups)
        return;
    QString value;
    if (ChooseEPRValue(lookups->TableValues(eltJobs, QStringLiteral("name")), QStringLiteral("Job"), value))
        AddJob(value);
}

void TfrJobs::RenameJob()
{
    const int index = clbJobs->currentRow();
    if (index < 0)
        return;
    QString text = clbJobs->item(index)->text();
    if (!InputQuery(QStringLiteral("Job:"), text))
        return;
    // The row being renamed may match itself: confirming row 2 unchanged finds index 2 and passes,
    // while a match in row 0 is refused.
    const int listed = IndexOfText(*clbJobs, text);
    if (listed >= 0 && listed != index)
        return ShowMessage(JobAlreadyEnteredMessage(text));
    clbJobs->item(index)->setText(text);
}

void TfrJobs::DeleteJob()
{
    const int index = clbJobs->currentRow();
    if (index < 0)
        return;
    // takeItem hands the item over, so it has to be deleted here.
    delete clbJobs->takeItem(index);
    UpdateActions();
}

void TfrJobs::UpdateActions()
{
    // A row can be current without being selected, so both are asked.
    const bool selected = clbJobs->currentRow() >= 0 && !clbJobs->selectedItems().isEmpty();
    actnRenameJob->setEnabled(selected);
    actnDeleteJob->setEnabled(selected);
}
