/*
 * Runs a modal patient chooser: showing the dialog fills the list, selection changes switch OK on
 * or off, and OK stores the selected id before handing it to the virtual PatientChosen.
 * FInternetPatientId carries the id both ways, so it is set before exec and read after it. A
 * derived chooser filters the rows through IncludePatient and decides through PatientChosen
 * whether OK closes the dialog. The list is filled on show and emptied on hide.
 */
#include "server/ui/ufchooseinternetpatient.h"

#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/serverroads.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

Tfchooseinternetpatient::Tfchooseinternetpatient(QWidget *parent)
    : TJarnForm(parent), actnOk(new QAction(tr("Ok"), this)), bOk(new QPushButton(tr("Ok"), this)),
      bCancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Choose Patient"));
    auto *pages = new QTabWidget(this);
    pfrpatients = new QWidget(pages);
    auto *panelLayout = new QVBoxLayout(pfrpatients);
    frPatients = new TfrInternetPatientList(pfrpatients);
    panelLayout->addWidget(frPatients);
    pages->addTab(pfrpatients, tr("Patients"));
    // A double click takes the same route as the button and does nothing while the action is
    // disabled.
    frPatients->setOnDoubleClick([this] {
        if (actnOk->isEnabled())
            actnOk->trigger();
    });
    connect(frPatients->lv, &QTreeWidget::itemSelectionChanged, this,
            &Tfchooseinternetpatient::UpdateActions);
    connect(actnOk, &QAction::triggered, this, &Tfchooseinternetpatient::actnOkExecute);
    bOk->setDefault(true);
    connect(bOk, &QPushButton::clicked, actnOk, &QAction::trigger);
    bCancel->setAutoDefault(false);
    bCancel->setToolTip(tr("Discard changes for current patient and close window"));
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(CreateButtonRow({bOk, bCancel}));
    resize(560, 420);
}

void Tfchooseinternetpatient::PatientChosen(int32_t)
{
    accept();
}

bool Tfchooseinternetpatient::IncludePatient(const TInternetPersonalDetails &)
{
    return true;
}

void Tfchooseinternetpatient::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    setHelpUrl(QString());
    if (!frPatients->listPatients(
            [this](const TInternetPersonalDetails &details) { return IncludePatient(details); }, nullptr)) {
        // Closed once the dialog's own loop runs.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // A preset that is not listed is dropped at once, so cancelling hands back -1: a preset of 12
    // with no such row comes back as -1, not 12.
    if (FInternetPatientId != -1 && !frPatients->matchPatientInList(FInternetPatientId))
        FInternetPatientId = -1;
    // Falling back to the first row lets OK work straight away; an empty list leaves it disabled.
    if (!frPatients->anyPatientSelected() && frPatients->lv->topLevelItemCount() > 0) {
        frPatients->lv->setCurrentItem(frPatients->lv->topLevelItem(0));
        frPatients->lv->topLevelItem(0)->setSelected(true);
    }
    frPatients->lv->setFocus();
    UpdateActions();
}

void Tfchooseinternetpatient::hideEvent(QHideEvent *event)
{
    frPatients->clearPatients();
    TJarnForm::hideEvent(event);
}

void Tfchooseinternetpatient::UpdateActions()
{
    actnOk->setEnabled(frPatients->anyPatientSelected());
    bOk->setEnabled(actnOk->isEnabled());
}

void Tfchooseinternetpatient::actnOkExecute()
{
    if (!frPatients->anyPatientSelected())
        return;
    // Stored before the virtual call, since the base PatientChosen ends the dialog and
    // ChooseInternetPatient then reads the field.
    FInternetPatientId = frPatients->selectedPatientId();
    PatientChosen(FInternetPatientId);
}

int ChooseInternetPatient(int &internetPatientId)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString fileName = options ? options->InternetPersonalDetailsFilename() : QString();
    TProcessMessageInPopup popup;
    if (!CanOpenPersonalDetailsFile(fileName, popup) || !PersonalDetailsFileExists(fileName, popup))
        return QDialog::Rejected;
    const TCachedForm<Tfchooseinternetpatient> dialog = TJarnForm::CreateForm<Tfchooseinternetpatient>();
    dialog->FInternetPatientId = internetPatientId;
    // The list is filled in showEvent, which a dialog that is already visible would not receive
    // from exec.
    dialog->hide();
    const int result = dialog->exec();
    internetPatientId = dialog->FInternetPatientId;
    return result;
}

void ChooseNotifiersPatient()
{
    // A local copy, because the call may set it to -1 even on Cancel; the notifier hears of it
    // only on OK.
    int id = PatientChangeNotifier().InternetPatientId();
    if (ChooseInternetPatient(id) == QDialog::Accepted)
        PatientChangeNotifier().newPatient(id);
}
