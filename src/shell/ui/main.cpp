/*
 * Builds the main window around the MDI area, tracks which open record is current, and opens,
 * shows and closes records through the controller. setCurrentRecord stores the pointer, attaches a
 * bridge that reports the record's changes and closing, then passes the record to the record
 * windows and its patient to the notifier. When the open records change, CheckCurrentRecord
 * replaces a current record that has gone. Dispatch runs work after committing half-typed values
 * and then schedules one refresh of the actions. Callbacks handed to longer-lived objects are
 * withdrawn on closing or in the destructor.
 */
#include "shell/ui/main.h"

#include "foundation/brackets.h"
#include "foundation/dates.h"
#include "foundation/helppages.h"
#include "foundation/jarntypedlists.h"
#include "foundation/mrufilelist.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/mrufilelist_menu.h"
#include "foundation/ui/utreeview.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/ui/uusermessageshowstoredintreeview.h"
#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory_tree.h"
#include "record/uobjects_interpretation.h"
#include "shell/commentdialogs.h"
#include "shell/crashhandler.h"
#include "shell/main_server.h"
#include "shell/recordbridge.h"
#include "shell/serverroads.h"
#include "shell/shellquestions.h"
#include "shell/ucontroller.h"
#include "shell/ui/shelldialogs.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"
#include "shell/ui/ufrecordlist.h"
#include "shell/ui/ufseteventoptions.h"
#include "shell/ui/umde.h"
#include "shell/ui/urecordpanel.h"
#include "shell/umultipletdfs.h"
#include "shell/usaveroad.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SaveRecordsCaption = QStringLiteral("Save records before closing?");
const QString SaveRecordsQuestion = QStringLiteral(
    "You have records open that have not been saved yet, do you want to save these before closing?");

// Gives nullptr for a null child and for a window of another kind, so callers use it both to
// convert and to filter the MDI area's children.
TfCurrentSerialSpirometryRecordMDI *RecordWindow(QMdiSubWindow *child)
{
    return qobject_cast<TfCurrentSerialSpirometryRecordMDI *>(child);
}

// Dynamic property that marks a child window with the command that opened it, stored as the
// command's number plus 1. A window without the property reads as 0 and so matches no command, not
// even one numbered 0.
const char *CommandProperty = "telvoRecordWindowCommand";

// Words the count for the hint line: 0 and 1 have sentences of their own, and 3 gives "3 records
// loaded."
QString RecordsLoaded(int n)
{
    if (n == 0)
        return QStringLiteral("No records loaded.");
    if (n == 1)
        return QStringLiteral("1 record loaded.");
    return QString::number(n) + QStringLiteral(" records loaded.");
}

} // namespace

TMainForm::TMainForm(TFileController &controller, TPatients &patients, TProgramInformation &store,
                     QWidget *parent)
    : TJarnMDIFrame(parent), FController(controller), FPatients(patients),
      FMRUList(std::make_unique<TMRUFileList>(store))
{
    setObjectName(QStringLiteral("MainForm"));
    // Every window and dialog without an icon of its own shows the program's, not the toolkit's.
    QApplication::setWindowIcon(TelvoProgramIcon());
    setWindowTitle(QApplication::applicationDisplayName());
    setHelpUrl(HelpPageUrl(4482));
    FMRUMenu = new TMRUFileListMenu(*FMRUList, this);
    // The controller gets the address of a member, so the destructor has to take it back before
    // the member goes.
    FController.setPicker(&FPicker);
    CreateActions();
    CreateMenus();
    CreateBars();
    // Activation, focus and clipboard changes can each alter what the actions may do. They often
    // come in bursts, so they schedule an update instead of running one.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { ScheduleActionUpdate(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { ScheduleActionUpdate(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleActionUpdate(); });
    qApp->installEventFilter(this);
    // The record pop-up must not stay on screen when the user switches to another program.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && FRecordPopup)
            FRecordPopup->close();
    });
    FActionUpdate.setSingleShot(true);
    FActionUpdate.setInterval(0);
    connect(&FActionUpdate, &QTimer::timeout, this, &TMainForm::UpdateActions);
    // These hooks live in the open-record set, which outlives the window, and the first captures
    // this; the destructor clears both.
    FPatients.FileClosed = [this](const QString &fileName) { FMRUMenu->FileClosed(fileName); };
    FPatients.AskSetEventsOptions = &TfSetEventOptions::Edit;
    // A recent file has no QAction behind it, so Dispatch gets nullptr and names the work "a
    // recent file" if it fails.
    connect(FMRUMenu, &TMRUFileListMenu::MRUFileClicked, this,
            [this](const QString &fileName) { Dispatch(nullptr, [&] { OpenFile(fileName); }); });
    connect(FMRUMenu, &TMRUFileListMenu::MRUFilesClicked, this,
            [this](const QStringList &fileNames) { Dispatch(nullptr, [&] { DstOpenFiles(fileNames); }); });
    // Once the window is on screen and the event loop runs.
    taftershow = new QTimer(this);
    taftershow->setSingleShot(true);
    taftershow->setInterval(50);
    connect(taftershow, &QTimer::timeout, this, &TMainForm::aftershow);
    taftershow->start();
    resize(1024, 768);
    UpdateActions();
}

TMainForm::~TMainForm()
{
    // The widgets going below change the focus: nothing may reach this half-destroyed window.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    disconnect(mdiArea, nullptr, this, nullptr);
    FActionUpdate.stop();
    FPatients.FileClosed = nullptr;
    FPatients.AskSetEventsOptions = nullptr;
    FController.setPicker(nullptr);
    // An accepted close has already unregistered the window and cleared the flag. This covers a
    // window destroyed without being closed, which would otherwise leave the controller with a
    // dangling client.
    if (FRegistered)
        FController.UnregisterClient(this);
    if (FGettingInternetPatientChanges)
        PatientChangeNotifier().UnregisterClient(this);
    // Reset here, while the other members still exist, rather than in the implicit member
    // destruction that follows.
    FRecordPopup.reset();
}

// Builds the strip, the foot and the central layout, in which only the MDI area stretches
// vertically. The two panels at the right of the strip share one place: FollowActivePatientWindow
// shows one and hides the other.
void TMainForm::CreateBars()
{
    // The strip under the menu: the tool bar, then the record panel (or the patient panel).
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("tjarn"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    tbMain = new QToolBar(strip);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The tool bar keeps room for every button; a long record description is cut instead.
    tbMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pCurrentPatient = new TRecordPanel(strip);
    pCurrentPatient->setObjectName(QStringLiteral("pCurrentPatient"));
    pCurrentPatient->setClickable(true);
    pCurrentPatient->hide();
    pcurrentrecord = new TRecordPanel(strip);
    pcurrentrecord->setObjectName(QStringLiteral("pcurrentrecord"));
    // The casts give the braced list one element type. With the Ignored policy a label's text no
    // longer sets its width, so a long description cannot force the window wider.
    for (QLabel *panel : {static_cast<QLabel *>(pCurrentPatient), static_cast<QLabel *>(pcurrentrecord)})
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A click while FPopupJustClosed is set is dropped, so it does not trigger the chooser again.
    // Otherwise the action states are brought up to date at once, because a scheduled update may
    // still be pending and isEnabled would answer for an earlier state.
    connect(pcurrentrecord, &TRecordPanel::clicked, this, [this] {
        if (FPopupJustClosed)
            return;
        UpdateActions();
        if (actnChoosepatient->isEnabled())
            actnChoosepatient->trigger();
    });
    connect(pCurrentPatient, &TRecordPanel::clicked, this,
            [this] { Dispatch(nullptr, [this] { RunMainCommand(TMainCommand::ChooseInternetPatient); }); });
    FillToolBar();
    stripLayout->addWidget(tbMain);
    stripLayout->addWidget(pcurrentrecord, 1);
    stripLayout->addWidget(pCurrentPatient, 1);

    // The foot: wait bars and hint line, then the help, reading and interpretation panels.
    auto *foot = new QWidget(this);
    auto *footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(0, 0, 0, 0);
    footLayout->setSpacing(2);
    Foot = new TMainFormFoot(foot);
    pf1forhelp = new TRecordPanel(foot);
    pf1forhelp->setObjectName(QStringLiteral("pf1forhelp"));
    pf1forhelp->setText(QStringLiteral("F1 - Help"));
    // The member is declared as a QLabel, which has no clicked signal of this kind, hence the cast
    // back to the type created above.
    connect(static_cast<TRecordPanel *>(pf1forhelp), &TRecordPanel::clicked, this, [this] { HelpClick(); });
    pReading = new TRecordPanel(foot);
    pReading->setObjectName(QStringLiteral("pReading"));
    pReading->setMinimumWidth(56);
    pInterpretation = new TRecordPanel(foot);
    pInterpretation->setObjectName(QStringLiteral("pInterpretation"));
    pInterpretation->setMinimumWidth(160);
    footLayout->addWidget(Foot, 1);
    // The panels keep their natural width and sit at the bottom edge, so they stay level with the
    // hint line, which gets the same height of 20 below, even when the foot is taller.
    for (QLabel *panel : {pf1forhelp, pReading, pInterpretation}) {
        panel->setFixedHeight(20);
        footLayout->addWidget(panel, 0, Qt::AlignBottom);
    }
    Foot->pHint->setFixedHeight(20);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(mdiArea, 1);
    layout->addWidget(foot);
    setCentralWidget(central);
}

// What the core asks of the main window

void TMainForm::SetHint(const QString &text)
{
    Foot->SetHint(text);
    // Painted immediately rather than queued, so the hint appears even when the caller goes on to
    // block the event loop with long work.
    Foot->pHint->repaint();
}

// Clears the hint only while it is still the caller's own. After SetHint("A") and SetHint("B"),
// ClearHint("A") leaves "B" standing.
void TMainForm::ClearHint(const QString &text)
{
    if (Foot->pHint->text() == text)
        SetHint(QString());
}

IWaitBar *TMainForm::getSingleWaitBar()
{
    return Foot->getSingleWaitBar();
}

void TMainForm::SetEnabled(bool enabled)
{
    Foot->SetEnabled(enabled);
}

// The action dispatcher

void TMainForm::Dispatch(QAction *action, const std::function<void()> &work)
{
    try {
        // Every action finds what is being typed in a data sheet already in its record.
        CommitPendingEdits();
        work();
    } catch (...) {
        // The ampersand marking the menu shortcut is stripped from a copy of the caption, so
        // "&Save" is reported as "Save".
        const QString name =
            action ? action->text().remove(QLatin1Char('&')) : QStringLiteral("a recent file");
        // Called inside the catch block because only the name is passed: the exception itself can
        // be reached there as the current one, and no longer after the block ends.
        HandleUnhandledException(QStringLiteral("the action \"") + name + QLatin1Char('"'));
    }
    ScheduleActionUpdate();
}

// Open records and the current record

void TMainForm::RegisterWithFileController()
{
    if (FRegistered)
        return;
    // Set before the call, because the controller tells a new client of the open records at once
    // and this window's callbacks then run during registration.
    FRegistered = true;
    FController.RegisterClient(this);
}

int TMainForm::getNumRecords() const
{
    return int(FController.AllRecords().size());
}

TSpirometryRecordContainer *TMainForm::GetRecord(int index) const
{
    return FController.getAllRecord(index);
}

TSpirometryRecordContainer *TMainForm::GetRecord(const QString &fileStub) const
{
    const int index = FController.IndexOfFilename(fileStub);
    // A negative index means that no open record has this name, and must not reach getAllRecord.
    return index < 0 ? nullptr : FController.getAllRecord(index);
}

int TMainForm::getCurrentRecordIndex() const
{
    return FCurrentRecord ? FController.IndexOfRecord(FCurrentRecord) : -1;
}

void TMainForm::setCurrentRecord(int index)
{
    setCurrentRecord(FController.getAllRecord(index));
}

// The order matters: the pointer is set first, the bridge then follows the new record, and only
// then do the windows and the patient notifier hear of it. nullptr is accepted and leaves no
// current record and no bridge.
void TMainForm::setCurrentRecord(TSpirometryRecordContainer *record)
{
    FCurrentRecord = record;
    FollowCurrentRecord();
    CurrentRecordChanged();
}

void TMainForm::FollowCurrentRecord()
{
    // Setting the same record again keeps its bridge, so the signals are not connected twice.
    if (FCurrentBridge && FCurrentBridge->Record() == FCurrentRecord)
        return;
    if (FCurrentBridge) {
        // Deletion waits for the event loop, which also allows this to run while one of the
        // bridge's own signals is being delivered. Until then the old bridge could still signal,
        // and its closing would clear the pointer to the new current record, so it is disconnected
        // first.
        FCurrentBridge->disconnect(this);
        FCurrentBridge->deleteLater();
        FCurrentBridge = nullptr;
    }
    if (!FCurrentRecord)
        return;
    FCurrentBridge = new TRecordBridge(*FCurrentRecord, this);
    // A record freed by any road stops being current before its memory goes.
    connect(FCurrentBridge, &TRecordBridge::closing, this, [this] {
        // Only the pointer is dropped here. Choosing another record is left to CheckCurrentRecord,
        // which runs when the controller reports the changed list.
        FCurrentRecord = nullptr;
        RefreshRecordPanel();
        ScheduleActionUpdate();
    });
    connect(FCurrentBridge, &TRecordBridge::changed, this, [this] {
        RefreshRecordPanel();
        ScheduleActionUpdate();
    });
}

// Hands the current record, or nullptr, to the record windows; child windows of other kinds are
// passed over. The notifier gets -1 when there is no record.
void TMainForm::CurrentRecordChanged()
{
    RefreshRecordPanel();
    for (QMdiSubWindow *child : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (TfCurrentSerialSpirometryRecordMDI *window = RecordWindow(child))
            window->SetSerialSpirometryRecord(FCurrentRecord);
    PatientChangeNotifier().newPatient(FCurrentRecord ? FCurrentRecord->InternetPatientID() : -1);
    ScheduleActionUpdate();
}

// Keeps the current record if the controller still lists it, otherwise picks a neighbour by the
// remembered index. With 2 remembered and 4 records left, the record now at index 2 takes over;
// with 2 left, index 2 is out of range and the last one, index 1, is taken. With none left neither
// branch runs and there is no current record.
void TMainForm::CheckCurrentRecord()
{
    if (!FCurrentRecord || FController.IndexOfRecord(FCurrentRecord) < 0) {
        FCurrentRecord = nullptr;
        FollowCurrentRecord();
        // A remembered -1, the index for having no current record, becomes 0, so the first record
        // is taken.
        FLastRecordIndex = std::max(FLastRecordIndex, 0);
        const int count = getNumRecords();
        if (FLastRecordIndex < count)
            setCurrentRecord(FLastRecordIndex);
        else if (count > 0)
            setCurrentRecord(count - 1);
    }
    // Also needed when the current record stayed, since its description or backup state may be
    // what changed.
    RefreshRecordPanel();
}

void TMainForm::OpenRecordsChanged()
{
    // The pop-up lists records that may have gone.
    if (FRecordPopup)
        FRecordPopup->close();
    CheckCurrentRecord();
    ScheduleActionUpdate();
}

// Which record changed does not matter here: the check looks at the current one in either case.
void TMainForm::OneRecordChanged(TSpirometryRecordContainer *)
{
    CheckCurrentRecord();
    ScheduleActionUpdate();
}

// Composes the panel's text from the record's local backup state and its description. The tooltip
// repeats the whole text, because the panel may cut it, and adds an explanation for the two
// special states. Without a current record both are emptied.
void TMainForm::RefreshRecordPanel()
{
    QString text;
    QString tip;
    if (FCurrentRecord) {
        // Closing such a record asks nothing, which must not look like a loss. Said first, so that a
        // narrow panel cuts the dates rather than this.
        const TLocalBackupState backup = FCurrentRecord->Locked()->LocalBackup();
        const bool waits =
            backup == TLocalBackupState::HoldsThisRecord || backup == TLocalBackupState::HoldsOtherChanges;
        const bool behind = backup == TLocalBackupState::BehindLaterServerSave;
        text = (waits    ? QStringLiteral(" Record, last changes on this computer only: ")
                : behind ? QStringLiteral(" Record, not the Telvo Server's copy: ")
                         : QStringLiteral(" Record: ")) +
               FCurrentRecord->Description();
        if (waits)
            tip = text + QStringLiteral("\nThe last changes to this record are kept in a backup on this "
                                        "computer only, not yet on the Telvo Server.");
        else if (behind)
            tip = text +
                  QStringLiteral("\nThe Telvo Server keeps a later save of this record, which this window "
                                 "does not show. Saving the window would replace it (Telvo asks first); "
                                 "to see the server's copy, close the record and open it again.");
        else
            tip = text;
    }
    pcurrentrecord->setText(text);
    pcurrentrecord->setToolTip(tip);
}

void TMainForm::RefreshChildren()
{
    for (QMdiSubWindow *child : mdiArea->subWindowList())
        if (auto *window = qobject_cast<TJarnMDIChild *>(child))
            window->Refresh();
}

bool TMainForm::AnyEditableRecords() const
{
    for (const TSpirometryRecordContainer *record : FController.AllRecords())
        if (!record->Locked()->IsReadOnly())
            return true;
    return false;
}

// The active window decides whenever there is one: a window that shows no record gives -1 even if
// a current record exists. The current record is asked only when no child window is active.
int TMainForm::GetActiveChildInternetPatientId() const
{
    if (QMdiSubWindow *active = ActiveChild()) {
        if (const auto *patientWindow = dynamic_cast<const IInternetPatientWindow *>(active))
            return patientWindow->InternetPatientId();
        const TfCurrentSerialSpirometryRecordMDI *window = RecordWindow(active);
        return window && window->SerialSpirometryRecord()
                   ? window->SerialSpirometryRecord()->InternetPatientID()
                   : -1;
    }
    return FCurrentRecord ? FCurrentRecord->InternetPatientID() : -1;
}

// Without an active child the cast gives nullptr and the record panel shows. Exactly one of the
// two panels is made visible.
void TMainForm::FollowActivePatientWindow()
{
    const bool patientWindow = dynamic_cast<IInternetPatientWindow *>(ActiveChild()) != nullptr;
    if (patientWindow)
        StartPatientChanges();
    else
        StopPatientChanges();
    pCurrentPatient->setVisible(patientWindow);
    pcurrentrecord->setVisible(!patientWindow);
}

void TMainForm::StartPatientChanges()
{
    if (FGettingInternetPatientChanges)
        return;
    FGettingInternetPatientChanges = true;
    PatientChangeNotifier().RegisterClient(this, [this](int id) { InternetPatientChanged(id); });
}

void TMainForm::StopPatientChanges()
{
    if (!FGettingInternetPatientChanges)
        return;
    // Unregistered before newPatient, so that the patient announced below does not come back to
    // this window's own callback. The announcement moves the notifier from the patient window's
    // patient to that of the window now active, or of the current record.
    PatientChangeNotifier().UnregisterClient(this);
    FGettingInternetPatientChanges = false;
    PatientChangeNotifier().newPatient(GetActiveChildInternetPatientId());
}

// The number is not used: the notifier is asked to describe the patient it now holds.
void TMainForm::InternetPatientChanged(int)
{
    const QString text = QStringLiteral(" Patient: ") + PatientChangeNotifier().DescribePatient();
    pCurrentPatient->setText(text);
    pCurrentPatient->setToolTip(text);
}

int TMainForm::UsableClientHeight() const
{
    return mdiArea->height();
}

void TMainForm::ShowHelp()
{
    if (auto *child = qobject_cast<TJarnMDIChild *>(ActiveChild()))
        child->HelpClick();
    else
        OpenHelpUrl();
}

// Comments and opinions

void TMainForm::AddComment()
{
    TfCurrentSerialSpirometryRecordMDI *window = RecordWindow(ActiveChild());
    TSpirometryRecordContainer *record = window ? window->SerialSpirometryRecord() : FCurrentRecord;
    IRecordCommentDialogs *dialogs = RecordCommentDialogs();
    if (!record || !dialogs)
        return;
    TJarnDateRangeListContainer ranges;
    // A record window suggests its own date ranges. Without one the single suggestion is the whole
    // record, labelled with its first and last month.
    if (window) {
        window->SuggestDateRanges(*ranges.Editable());
    } else {
        ranges.Editable()->Add(record->StartDateTime(), record->EndDateTime(),
                               QStringLiteral("Whole Record (") +
                                   DateRangeToText(true, true, QStringLiteral("mmmm"), QStringLiteral("yyyy"),
                                                   record->StartDateTime(), record->EndDateTime()) +
                                   QLatin1Char(')'));
    }
    // Without registered options the name starts empty and is not remembered. After Cancel the
    // stored name stays as it was, unlike in AddOpinion.
    TProgramOptions *options = RegisteredProgramOptions();
    TCommentAnswer answer;
    answer.UserName = options ? options->UserName : QString();
    if (!dialogs->AskComment(*record, *ranges.Locked(), answer))
        return;
    record->Editable()->AddComment(answer.UserName, answer.Comment, answer.Start, answer.End,
                                   answer.ExcludeReadings);
    if (options)
        options->UserName = answer.UserName;
}

// Works on the current record, whichever child window is active.
void TMainForm::AddOpinion()
{
    IRecordCommentDialogs *dialogs = RecordCommentDialogs();
    if (!FCurrentRecord || !dialogs)
        return;
    TProgramOptions *options = RegisteredProgramOptions();
    TOpinionAnswer answer;
    answer.UserName = options ? options->UserName : QString();
    const bool ok = dialogs->AskOpinion(*FCurrentRecord, answer);
    // The user name is kept after Cancel too.
    if (options)
        options->UserName = answer.UserName;
    if (ok)
        FCurrentRecord->Editable()->AddOpinion(answer.UserName, answer.Opinion, answer.Verdict, 0);
}

// Opening records

void TMainForm::OpenFiles(const QStringList &fileNames, TOpenRecordList &target,
                          const QList<int> *eprRecordIds, const TTelvoLoadingOptions &options)
{
    const int before = target.Count();
    TMessageTreeNode nodes;
    const bool loaded = FPatients.AddFromFilenames(fileNames, nodes, eprRecordIds, options, target);
    // Counted also after a failure, so that the records that did open are shown.
    const int n = target.Count() - before;
    ReportLoading(loaded, n, nodes);
    if (n > 0) {
        // Runs after ReportLoading, whose notification may already have made some record current;
        // this choice overrides it. The search follows the controller's order, not that of the
        // file names, and stops at the first record whose file name equals one of those given. If
        // none matches, the current record stays.
        for (TSpirometryRecordContainer *record : FController.AllRecords()) {
            if (fileNames.contains(record->Locked()->Filename())) {
                setCurrentRecord(record);
                ShowRecordWindow(TRecordWindowCommand::Report);
                break;
            }
        }
    }
}

void TMainForm::DstOpenFiles(const QStringList &fileNames)
{
    OpenFiles(fileNames, FController.DstList(), nullptr, {});
}

// Unlike OpenFiles, this neither makes the opened record current nor opens its report window. A
// current record that is still open stays; if there is none, CheckCurrentRecord picks one when the
// notification arrives.
void TMainForm::OpenFile(const QString &fileName)
{
    const int before = FController.DestCount();
    TMessageTreeNode nodes;
    const bool loaded = FPatients.AddFromFilename(fileName, nodes, -1, {}, FController.DstList());
    ReportLoading(loaded, FController.DestCount() - before, nodes);
}

void TMainForm::ReportLoading(bool loaded, int n, const TMessageTreeNode &nodes)
{
    if (loaded) {
        SetHint(RecordsLoaded(n));
    } else {
        TCachedForm<TFrmTreeView> results = TJarnForm::CreateForm<TFrmTreeView>();
        results->setWindowTitle(QStringLiteral("Results of Operation ..."));
        results->Items->clear();
        ShowMessageTreeInTreeView(*results->Items, nullptr, nodes);
        // Blocks until the user closes the messages, so the clients hear of the records only
        // afterwards. They are told after a failure too, as some of the files may have opened.
        results->exec();
    }
    FController.NotifyClientsOpenRecordsChanged();
    raise();
    activateWindow();
}

void TMainForm::OpenNewRecord(std::unique_ptr<TSpirometryRecordContainer> record, TDateTime date)
{
    // Taken before the move, which leaves the unique_ptr empty; from then on the controller owns
    // the record.
    TSpirometryRecordContainer *added = record.get();
    FController.AddToDst(std::move(record));
    FController.NotifyClientsOpenRecordsChanged();
    // A sheet made here still starts on the previous current record, and setCurrentRecord then
    // hands it the new one. Making it editable and scrolling come last, so that they act on the
    // new record. If no sheet could be shown, the cast gives nullptr and the record is still made
    // current.
    TfCurrentSerialSpirometryRecordMDI *sheet = ShowDataSheet();
    setCurrentRecord(added);
    if (auto *dataSheet = qobject_cast<TfMDE *>(sheet)) {
        dataSheet->setReadOnly(false);
        dataSheet->ScrollTo(date);
    }
}

// Keeps at most one window per command: an existing one is found by its property and brought
// forward. Otherwise a factory for a record window is tried first, then one for a window over all
// the records. The second kind answers nullptr although its window was shown, so nullptr does not
// mean that nothing opened.
TfCurrentSerialSpirometryRecordMDI *TMainForm::ShowRecordWindow(TRecordWindowCommand command)
{
    TProcessMessageInPopup popup;
    if (!FController.CheckNoTotal(popup))
        return nullptr;
    for (QMdiSubWindow *child : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (child->property(CommandProperty).toInt() == int(command) + 1) {
            ShowChild(child);
            return RecordWindow(child);
        }
    }
    const TRecordWindowFactory factory = RecordWindowFactory(command);
    if (!factory) {
        // A window over all the open records follows them itself.
        if (const TChildWindowFactory childFactory = ChildWindowFactory(command)) {
            TJarnMDIChild *child = childFactory();
            child->setProperty(CommandProperty, int(command) + 1);
            mdiArea->addSubWindow(child);
            // Connected straight to UpdateActions rather than to the scheduled update, so the
            // actions follow as soon as a value starts or stops being typed.
            connect(child, &TJarnMDIChild::PendingEditChanged, this, &TMainForm::UpdateActions);
            child->show();
            mdiArea->setActiveSubWindow(child);
        }
        return nullptr;
    }
    TfCurrentSerialSpirometryRecordMDI *window = factory();
    window->setProperty(CommandProperty, int(command) + 1);
    mdiArea->addSubWindow(window);
    connect(window, &TJarnMDIChild::PendingEditChanged, this, &TMainForm::UpdateActions);
    // Its design size would cut the chart or the grid in a larger frame: it opens filling the frame.
    window->setGeometry(mdiArea->viewport()->rect());
    // CurrentRecordChanged reaches only windows that exist when the record changes, so a new
    // window has to be given the current one here, before it is shown.
    window->SetSerialSpirometryRecord(FCurrentRecord);
    window->show();
    mdiArea->setActiveSubWindow(window);
    return window;
}

// Closing

void TMainForm::CommitPendingEdits()
{
    for (QMdiSubWindow *child : mdiArea->subWindowList())
        if (auto *window = qobject_cast<TJarnMDIChild *>(child))
            window->CommitPendingEdit();
}

// Yes saves and goes on only if nothing remains unsaved or in a backup alone; No goes on without
// saving; Cancel keeps the program open. Once this returns true the records are closed, so the
// caller must not keep pointers to them.
bool TMainForm::QuerySaveAndCloseAll()
{
    // Closing the main window asks no child window: a value being typed is taken first.
    CommitPendingEdits();
    if (AnySavableChanged(FController) || AnyBackupNotToldAtClosing(FController)) {
        TMessageBoxRequest question{SaveRecordsCaption, SaveRecordsQuestion,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
        question.Icon = QMessageBox::Warning;
        // Escape and the box's close button keep the program open, as Cancel would.
        question.EscapeAnswersCancel = true;
        const QMessageBox::StandardButton answer = CaptionedMessageBox(question);
        if (answer == QMessageBox::Yes) {
            actnSaveAllExecute();
            // Records still changed after saving mean that a save was refused or did not succeed,
            // and closing now would lose those changes.
            if (AnySavableChanged(FController))
                return false;
            // A failed save left its changes in a local backup: they are not on the server yet.
            if (AnyMaySave(FController)) {
                for (const TSpirometryRecordContainer *record : FController.AllRecords())
                    if (MaySave(*record))
                        NoteLeftInBackupAtClosing(*record);
                ShellQuestions().ShowNotice(ChangesOnlyInBackupsNotice());
                return false;
            }
        } else if (answer != QMessageBox::No) {
            return false;
        }
    }
    // Closes without asking per record, because the one question above covers them together.
    FController.CloseAllNoCloseQuery();
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Starts as false, so if the work throws and Dispatch swallows the exception, the window stays
    // open with its records.
    bool mayClose = false;
    Dispatch(actnExit, [&] { mayClose = QuerySaveAndCloseAll(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    if (FRegistered) {
        FController.UnregisterClient(this);
        // Cleared so that the destructor does not unregister a second time.
        FRegistered = false;
    }
    StopPatientChanges();
    // StopPatientChanges returns early, without announcing a patient, when the window was not
    // registered with the notifier. This call covers that case.
    PatientChangeNotifier().newPatient(GetActiveChildInternetPatientId());
    event->accept();
}

// The after-show timer

void TMainForm::aftershow()
{
    taftershow->stop();
    UpdateActions();
    if (!TelvoServerLogOn())
        return;
    // The service address from the options has to be set before the log-on below is triggered.
    // Without registered options it is left as it is.
    if (const TProgramOptions *options = RegisteredProgramOptions()) {
        TProcessMessageInPopup popup;
        setInternetWebServiceUrl(options->InternetWebServiceURL(), popup);
    }
    actninternetlogin->trigger();
}

// Action states

void TMainForm::ScheduleActionUpdate()
{
    FActionUpdate.start();
}

void TMainForm::UpdateStatusBar()
{
    if (!FCurrentRecord) {
        for (QLabel *panel : {pInterpretation, pReading}) {
            panel->clear();
            panel->setToolTip(QString());
            // The style goes too, so that the red of an earlier record does not linger in the
            // empty panel.
            panel->setStyleSheet(QString());
        }
        return;
    }
    const TDemographicReadOnly &demographic = *FCurrentRecord->Locked()->Demographic();
    // The interpretation the active window shows, which may lack steps the record could not support. An
    // empty record has nothing to interpret: the steps left out of its calculation are no customisation,
    // and it shows the settings in force.
    const TfCurrentSerialSpirometryRecordMDI *window = RecordWindow(ActiveChild());
    // A window on another record must not lend its settings to the current one. When this is false
    // the window may be null, and the choice below falls back to the record's own interpretation.
    const bool shown = window && window->SerialSpirometryRecord() == FCurrentRecord;
    const bool empty = FCurrentRecord->Locked()->Timeline()->Count() == 0;
    const TInterpretationReadOnly &settings = !shown  ? *demographic.Interpretation()
                                              : empty ? window->GetInterpretation()
                                                      : window->ShownInterpretation();
    QString text;
    // Tested first: settings that count as solar read "No Interpretation" whether or not they are
    // also the recommended ones.
    if (demographic.IsSolarInterpretation(settings))
        text = QStringLiteral("No Interpretation");
    else if (settings.AsReccomended())
        text = QStringLiteral("Interpretation as Recommended");
    else
        text = QStringLiteral("Custom Interpretation");
    pInterpretation->setText(text);
    pInterpretation->setToolTip(settings.Description());
    // The condition groups as (shown && KeepsInterpretation()), so a null window is never called.
    // A window that keeps its own interpretation decides on the highlight itself; otherwise
    // whatever differs from the recommended settings is red.
    const bool red = shown && window->KeepsInterpretation() ? window->HighlightInterpretation()
                                                            : !settings.AsReccomended();
    pInterpretation->setStyleSheet(red ? QStringLiteral("color: red") : QString());
    pReading->setText(demographic.ReadingTypeDescription());
    pReading->setToolTip(demographic.ReadingTypeTitle());
}
