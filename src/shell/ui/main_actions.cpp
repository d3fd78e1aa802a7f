/*
 * Defines the main window's commands as one table of rules and carries most of them out.
 * CreateActions enters each command with its menu, tool bar flag, two predicates and its work;
 * UpdateActions runs the predicates, and the menus and the tool bar are then filled from the
 * cached answers in table order. A menu is rebuilt each time it opens, and a key press judges the
 * rules of its own action first. The handlers share the current record, the controller's list of
 * open records and the MDI area, and several take a different road when TelvoServerRoads() returns
 * a server. CreateActions has to run before the first UpdateActions, which uses the action fields.
 */
#include "shell/ui/main.h"

#include "foundation/brackets.h"
#include "foundation/connectionchecker.h"
#include "foundation/dates.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants_options.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/mainformfoot.h"
#include "foundation/ui/mrufilelist_menu.h"
#include "foundation/ui/ujarnform.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uoptions.h"
#include "record/uobjects_interpretation.h"
#include "shell/commentdialogs.h"
#include "shell/serverroads.h"
#include "shell/ucontroller.h"
#include "shell/ui/shelldialogs.h"
#include "shell/ui/standardedit.h"
#include "shell/ui/ucurrentpatientkeepsinterpretationmdi.h"
#include "shell/ui/ufrecordlist.h"
#include "shell/ui/urecordpanel.h"
#include "shell/umultipletdfs.h"
#include "shell/usaveroad.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QUrl>

namespace {

// Shared by the two Vitalograph database actions, whose whole work is to show this message.
const QString NoLongerSupported = QStringLiteral("Exporting to Vitalograph databases is no longer supported");

// The full text goes into tool tips, where ExplainLogOnNeeded appends it to the caption; its
// length there does not affect the layout of the window.
const QString LogOnNeeded = QStringLiteral(
    "Not logged on to the Telvo Server, so records cannot be opened or created: log on under File, Log On "
    "to the Telvo Server, or clear the server address under Edit, Options (Internet tab) to work with "
    "record files on this computer.");
// The hint line's shorter form: the line's text sets the least width of the main window.
const QString LogOnNeededHint =
    QStringLiteral("Not logged on: log on under File, or clear the server address under Edit, Options for "
                   "local mode.");

// The mode tests and constants here are plain functions so that they can be passed by name as the
// Shown or Enabled predicate of a rule.
bool Always()
{
    return true;
}

// As a Shown predicate this keeps an action off its menu and the tool bar. It does not disable the
// action: that is decided by the Enabled predicate alone.
bool Never()
{
    return false;
}

// The options are read again at each call, so a change of mode takes effect at the next
// UpdateActions without anything being rebuilt here.
bool AdvancedMode()
{
    return TelvoOptions().checkUIMode(uimAdvanced);
}

bool ResearchMode()
{
    return TelvoOptions().checkUIMode(uimResearch);
}

// With no registered options the answer is false, so callers need no null check of their own.
bool UsingEPR()
{
    const TProgramOptions *options = RegisteredProgramOptions();
    return options && options->UsingEPR();
}

// Wraps one key as the list that MakeAction expects; an action without a shortcut passes an empty
// list instead.
QList<QKeySequence> Keys(QKeyCombination key)
{
    return {QKeySequence(key)};
}

// Desktops take some Ctrl+Alt keys for themselves (a terminal, the screen lock, the desktop): each
// Ctrl+Alt action also answers Ctrl+Shift+Alt with the same key.
QList<QKeySequence> CtrlAltKeys(Qt::Key key)
{
    // For Key_F this gives Ctrl+Alt+F and Ctrl+Shift+Alt+F. The first in the list is the primary
    // shortcut, the one Qt shows beside a menu entry.
    return {QKeySequence(Qt::CTRL | Qt::ALT | key), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | key)};
}

} // namespace

// The resource lives in a static library: it is registered by name, outside any namespace.
static void InitIconResources()
{
    // A linker may drop a static library's resource object when nothing refers to it; this macro
    // makes the reference. Without it the ":/icons/" paths could find nothing.
    Q_INIT_RESOURCE(telvoicons);
}

// The desktop theme's icon of the freedesktop name, else the program's own drawing of it; the program's
// own commands ("telvo-...") have no standard icon.
static QIcon ActionIcon(const QString &name)
{
    // The comma expression registers the resource once, when the first icon is asked for, and has
    // to come before any ":/icons/" path is used. The bool exists only to carry that one-time
    // initialisation.
    static const bool registered = (InitIconResources(), true);
    Q_UNUSED(registered);
    const QIcon own(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    // "document-open" asks the theme first and falls back on ":/icons/document-open.svg".
    // "telvo-new-epr" goes straight to the program's drawing, so a theme is not asked for a name
    // it cannot be expected to know.
    return name.startsWith(QLatin1String("telvo-")) ? own : QIcon::fromTheme(name, own);
}

// Registers the resource for itself, so that it works whether or not an action icon was made
// before it.
QIcon TelvoProgramIcon()
{
    static const bool registered = (InitIconResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/icons/telvo.svg"));
}

// Actions, menus and bars

QAction *TMainForm::MakeAction(QAction *TMainFormActions::*field, const char *name, const QString &caption,
                               const QList<QKeySequence> &shortcuts, TActionRule rule,
                               std::function<void()> work)
{
    // Makes one action, stores it in its field and appends its rule. The window is the action's
    // parent and so owns it: menus and the tool bar only refer to it and can be cleared without
    // deleting it.
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    // Shortcuts work while the action is on no visible menu.
    addAction(action);
    // A menu click, a tool bar click and a shortcut all arrive as triggered and go through
    // Dispatch together with the action. The work is moved into the connection, so the parameter
    // must not be used after this line.
    connect(action, &QAction::triggered, this,
            [this, action, work = std::move(work)] { Dispatch(action, work); });
    // The field is given as a pointer to member, so one call both creates the action and makes it
    // reachable by name for the code that follows.
    this->*field = action;
    // The rule arrives with a null Action, because the caller builds it before the action exists.
    // It has to be filled in before the rule is stored, since UpdateAction dereferences it without
    // a check.
    rule.Action = action;
    FActionRules.push_back(std::move(rule));
    return action;
}

// The order of the calls in here is the order of the entries in the menus and on the tool bar,
// because both are filled by walking FActionRules from front to back. The predicates are run again
// at every update and for matching key presses, so they should stay cheap and change nothing.
void TMainForm::CreateActions()
{
    using A = TMainFormActions;
    using M = QMenu *TMainForm::*;
    // Rules hold a pointer to the menu's field, not the menu itself. The menus therefore need not
    // exist yet, and FillMenu can pick its entries by comparing fields.
    const M file = &TMainForm::FileMenu;
    const M edit = &TMainForm::EditMenu;
    const M view = &TMainForm::ViewMenu;
    const M tools = &TMainForm::ToolsMenu;
    const M window = &TMainForm::WindowMenu;
    const M help = &TMainForm::HelpMenu;
    // A rule with no menu matches none of the fields that FillMenu is called with, so its action
    // is reached from the tool bar, by a shortcut or from code.
    const M none = nullptr;
    // These small predicates capture only the window and read its state when called, so copies of
    // them held in the rules follow the current record and the open windows.
    const auto current = [this] { return FCurrentRecord != nullptr; };
    const auto children = [this] { return int(mdiArea->subWindowList().size()); };
    const auto activeChild = [this] { return ActiveChild() != nullptr; };
    const auto moreRecords = [this] { return getNumRecords() > 1; };
    const auto loggedOn = [this] { return LoggedOn(); };
    // Turns a road into a predicate that looks the server up again on each call. No server means
    // the road is not offered, and a server that appears later is noticed at the next update.
    const auto offers = [](TServerRoad road) {
        return [road] {
            const ITelvoServerRoads *server = TelvoServerRoads();
            return server && server->Offers(road);
        };
    };
    const auto roads = offers(TServerRoad::Records);
    const auto audit = offers(TServerRoad::Audit);
    const auto patientDetails = offers(TServerRoad::PatientDetails);
    // A command is enabled only while a handler is found for it. The work from run looks the
    // handler up again at the click, so neither keeps a stale one.
    const auto command = [](TMainCommand c) { return [c] { return bool(MainCommand(c)); }; };
    const auto run = [this](TMainCommand c) { return [this, c] { RunMainCommand(c); }; };
    // Entries without work of their own pass this rather than an empty std::function, which would
    // throw if it were called.
    const auto nothing = [] {};
    // The active child can be absent or of another kind; the cast then gives null and printing is
    // disabled.
    const auto prints = [this] {
        auto *child = qobject_cast<TJarnMDIChild *>(ActiveChild());
        return child && child->CanPrint();
    };
    // Needs both a current record to show and a registered window for the command. The record is
    // tested first.
    const auto recordWindow = [this, current](TRecordWindowCommand c) {
        return [this, current, c] { return current() && RecordWindowRegistered(c); };
    };
    const auto showWindow = [this](TRecordWindowCommand c) {
        return [this, c] { ShowRecordWindowAction(c); };
    };
    // The widget with the focus is looked up when the predicate runs, not when it is made. The
    // answer thus changes as the focus moves, which is why eventFilter judges the rule again at
    // the key press.
    const auto standardEdit = [](TStandardEdit e) {
        return [e] { return StandardEditEnabled(QApplication::focusWidget(), e); };
    };
    const auto doEdit = [](TStandardEdit e) {
        return [e] { DoStandardEdit(QApplication::focusWidget(), e); };
    };
    // Wraps a server call that takes no arguments. The server is looked up at the click, and with
    // none the click does nothing.
    const auto roadsCall = [](void (ITelvoServerRoads::*call)()) {
        return [call] {
            if (ITelvoServerRoads *server = TelvoServerRoads())
                (server->*call)();
        };
    };
    // Gathers the parts of a rule; Action stays null until MakeAction sets it. The separator flag
    // asks for a line above the entry, and FillMenu decides whether and where it is drawn.
    const auto rule = [](M menu, bool toolBar, std::function<bool()> shown, std::function<bool()> enabled,
                         bool separatorBefore = false) {
        return TActionRule{nullptr, menu, toolBar, separatorBefore, std::move(shown), std::move(enabled)};
    };
    const auto member = [this](void (TMainForm::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };

    // File
    MakeAction(&A::actnNew, "actnNew", QStringLiteral("&New Record on File"), {},
               rule(file, true, Never, Always), nothing);
    MakeAction(&A::actnNewEPR, "actnNewEPR", QStringLiteral("Ne&w EPR Record"), {},
               rule(file, true, Never, command(TMainCommand::NewEPR)), run(TMainCommand::NewEPR));
    // Opening and creating records take the server's road only once it has arrived.
    MakeAction(&A::actnNewInternetRecord, "actnNewInternetRecord", QStringLiteral("New Record"),
               Keys(Qt::CTRL | Qt::Key_N),
               rule(file, true, Always, [roads, loggedOn] { return !roads() || loggedOn(); }),
               member(&TMainForm::actnNewInternetRecordExecute));
    MakeAction(&A::actnOpen, "actnOpen", QStringLiteral("&Open from file"), {},
               rule(file, true, Never, Always), nothing);
    // With no server, or one that does not offer records, roads() is false and the action is
    // enabled for local files. With the road offered it needs a log on. While the EPR is in use it
    // is disabled in either case.
    MakeAction(
        &A::actnopeninternet, "actnopeninternet", QStringLiteral("Open"), Keys(Qt::CTRL | Qt::Key_O),
        rule(file, true, Always, [roads, loggedOn] { return (!roads() || loggedOn()) && !UsingEPR(); }),
        member(&TMainForm::actnopeninternetExecute));
    MakeAction(&A::actnOpenAnyFromInternet, "actnOpenAnyFromInternet",
               QStringLiteral("Open any Fro&m Telvo Server"), {}, rule(file, false, Never, Always), nothing);
    MakeAction(&A::actnOpenEPR, "actnOpenEPR", QStringLiteral("Open &From EPR"), {},
               rule(file, true, Never, command(TMainCommand::OpenEPR)), run(TMainCommand::OpenEPR));
    // Either a current record or any child window is enough, because actnCloseExecute closes the
    // one or the other depending on which window is active.
    MakeAction(&A::actnClose, "actnClose", QStringLiteral("&Close"), {},
               rule(
                   file, false, Always, [current, children] { return current() || children() > 0; }, true),
               member(&TMainForm::actnCloseExecute));
    MakeAction(&A::actnCloseAll, "actnCloseAll", QStringLiteral("Clos&e All"), {},
               rule(file, false, Always, [current, children] { return current() || children() > 0; }),
               member(&TMainForm::actnCloseAllExecute));
    MakeAction(&A::actnEPR, "actnEPR", QStringLiteral("Add &Historical Record to EPR"), {},
               rule(file, false, Never, command(TMainCommand::AddToEPR)), run(TMainCommand::AddToEPR));
    // A window that reports a pending edit of this record is enough to enable Save, even while
    // MaySave does not yet allow it. Otherwise a user who is still in an edit field would find
    // Save disabled.
    MakeAction(&A::actnSave, "actnSave", QStringLiteral("&Save"), Keys(Qt::CTRL | Qt::Key_S),
               rule(
                   file, true, Always,
                   [this] { return FCurrentRecord && (MaySave(*FCurrentRecord) || Typing(FCurrentRecord)); },
                   true),
               member(&TMainForm::SaveFile));
    MakeAction(&A::actnSaveAs, "actnSaveAs", QStringLiteral("Save &As"), {}, rule(file, false, Never, Always),
               nothing);
    MakeAction(&A::actnSaveNewEPR, "actnSaveNewEPR", QStringLiteral("Save as New EPR Recor&d"), {},
               rule(file, false, Never, command(TMainCommand::SaveNewEPR)), run(TMainCommand::SaveNewEPR));
    // Typing with a null record asks about a pending edit of any record, which matches the scope
    // of this command.
    MakeAction(&A::actnSaveAll, "actnSaveAll", QStringLiteral("Save A&ll"), {},
               rule(file, false, Always, [this] { return AnyMaySave(FController) || Typing(nullptr); }),
               member(&TMainForm::actnSaveAllExecute));
    MakeAction(&A::actnSaveTelvo2, "actnSaveTelvo2", QStringLiteral("Sa&ve to Telvo 2"), {},
               rule(file, false, Never, Always), nothing);
    MakeAction(&A::actnSaveToInternet, "actnSaveToInternet", QStringLiteral("Save To Telvo Server"), {},
               rule(file, false, ResearchMode,
                    [this, loggedOn] {
                        return loggedOn() && FCurrentRecord && !FCurrentRecord->Locked()->IsReadOnly();
                    }),
               member(&TMainForm::actnSaveToInternetExecute));
    MakeAction(&A::actnsavealltointernet, "actnsavealltointernet", QStringLiteral("Save All To Telvo Server"),
               {}, rule(file, false, ResearchMode, [current, loggedOn] { return loggedOn() && current(); }),
               member(&TMainForm::actnsavealltointernetExecute));
    // The tests run from left to right: FCurrentRecord has to come before the calls that
    // dereference it, and the command lookup comes last.
    MakeAction(&A::actnSaveToDifferentInternetPatient, "actnSaveToDifferentInternetPatient",
               QStringLiteral("Save to Different Patient"), {},
               rule(file, false, Always,
                    [this, loggedOn, command] {
                        return loggedOn() && FCurrentRecord &&
                               FCurrentRecord->Locked()->Demographic()->InInternetDatabase() &&
                               !FCurrentRecord->Locked()->IsReadOnly() &&
                               command(TMainCommand::SaveToDifferentInternetPatient)();
                    }),
               run(TMainCommand::SaveToDifferentInternetPatient));
    // Shown whenever there is a server to log on to.
    MakeAction(&A::actninternetlogin, "actninternetlogin", QStringLiteral("Lo&g On to the Telvo Server"), {},
               rule(
                   file, false, [] { return TelvoServerLogOn() != nullptr; },
                   [] { return TelvoServerLogOn() != nullptr; }, true),
               member(&TMainForm::actninternetloginExecute));
    // The three print actions cast the active child again in their work, since it can differ from
    // the one that was judged when the action was enabled.
    MakeAction(&A::actnPrintSetup, "actnPrintSetup", QStringLiteral("Pr&int Setup"), {},
               rule(file, false, Always, prints, true), [this] {
                   if (auto *child = qobject_cast<TJarnMDIChild *>(ActiveChild()))
                       child->DoPrintSetup();
               });
    MakeAction(&A::actnPrintPreview, "actnPrintPreview", QStringLiteral("&Print PreView"), {},
               rule(file, true, Always, prints), [this] {
                   if (auto *child = qobject_cast<TJarnMDIChild *>(ActiveChild()))
                       child->DoPrintPreview();
               });
    MakeAction(&A::actnPrint, "actnPrint", QStringLiteral("Prin&t"), Keys(Qt::CTRL | Qt::Key_P),
               rule(file, true, Always, prints), [this] {
                   if (auto *child = qobject_cast<TJarnMDIChild *>(ActiveChild()))
                       child->DoPrint();
               });
    MakeAction(&A::actnExit, "actnExit", QStringLiteral("E&xit"), Keys(Qt::ALT | Qt::Key_F4),
               rule(file, false, Always, Always, true), member(&TMainForm::actnExitExecute));

    // Edit
    MakeAction(&A::EditCut1, "EditCut1", QStringLiteral("Cu&t"), Keys(Qt::CTRL | Qt::Key_X),
               rule(edit, true, Always, standardEdit(TStandardEdit::Cut)), doEdit(TStandardEdit::Cut));
    MakeAction(&A::EditCopy1, "EditCopy1", QStringLiteral("&Copy"), Keys(Qt::CTRL | Qt::Key_C),
               rule(edit, true, Always, standardEdit(TStandardEdit::Copy)), doEdit(TStandardEdit::Copy));
    MakeAction(&A::EditPaste1, "EditPaste1", QStringLiteral("&Paste"), Keys(Qt::CTRL | Qt::Key_V),
               rule(edit, true, Always, standardEdit(TStandardEdit::Paste)), doEdit(TStandardEdit::Paste));
    // This takes the bare Delete key for the whole window, so it must be disabled whenever the
    // focused widget has nothing to delete. A disabled action does not fire, which leaves the key
    // to the widget.
    MakeAction(&A::EditDelete1, "EditDelete1", QStringLiteral("&Delete"),
               Keys(QKeyCombination(Qt::Key_Delete)),
               rule(edit, false, Always, standardEdit(TStandardEdit::Delete)), doEdit(TStandardEdit::Delete));
    MakeAction(&A::actnChooseInterpretation, "actnChooseInterpretation",
               QStringLiteral("C&hoose \"Interpretation\""), {},
               rule(
                   edit, true, Always, [this] { return actnChooseInterpretationEnabled(); }, true),
               member(&TMainForm::actnChooseInterpretationExecute));
    // Needs a record that can be changed and a registered set of comment dialogs; the same pair of
    // tests guards the opinion action below.
    MakeAction(&A::actnAddComment, "actnAddComment", QStringLiteral("Add &Exclusion / Comment"), {},
               rule(edit, false, AdvancedMode,
                    [this] { return CurrentEditable() && RecordCommentDialogs() != nullptr; }),
               [this] { AddComment(); });
    MakeAction(&A::actnAddOpinion, "actnAddOpinion", QStringLiteral("Add Op&inion"), {},
               rule(edit, false, AdvancedMode,
                    [this] { return CurrentEditable() && RecordCommentDialogs() != nullptr; }),
               [this] { AddOpinion(); });
    MakeAction(
        &A::actnSupplementalInfo, "actnSupplementalInfo", QStringLiteral("&Supplemental Information"), {},
        rule(edit, false, ResearchMode,
             [this, command] { return CurrentEditable() && command(TMainCommand::SupplementalInfo)(); }),
        run(TMainCommand::SupplementalInfo));
    // Enabled only when an options dialog has been registered; the handler tests it again before
    // calling it.
    MakeAction(&A::actnOptions, "actnOptions", QStringLiteral("&Options"), {},
               rule(
                   edit, false, Always, [] { return bool(MainFormDialogs().Options); }, true),
               member(&TMainForm::actnOptionsExecute));

    // View
    MakeAction(&A::actnHeaderData, "actnHeaderData", QStringLiteral("&Patient Demographics"),
               Keys(Qt::CTRL | Qt::Key_D),
               rule(view, true, Always,
                    [this, current] {
                        // A server patient's window shows no record whose header the dialog could edit.
                        return current() && !dynamic_cast<IInternetPatientWindow *>(ActiveChild()) &&
                               MainFormDialogs().PatientDemographics;
                    }),
               member(&TMainForm::actnHeaderDataExecute));
    // The data sheet has its own handler and does not pass through ShowRecordWindowAction, so the
    // full screen treatment given there is not applied on this road.
    MakeAction(&A::actnNewDataSheet, "actnNewDataSheet", QStringLiteral("Data &Sheet"),
               Keys(Qt::CTRL | Qt::Key_E),
               rule(view, true, Always, recordWindow(TRecordWindowCommand::DataSheet)),
               member(&TMainForm::actnNewDataSheetExecute));
    MakeAction(&A::actnReport, "actnReport", QStringLiteral("Telvo &Report"), Keys(Qt::CTRL | Qt::Key_R),
               rule(view, true, Always, recordWindow(TRecordWindowCommand::Report)),
               showWindow(TRecordWindowCommand::Report));
    MakeAction(&A::actnCombinedReport, "actnCombinedReport", QStringLiteral("Telvo Combined Report"), {},
               rule(view, false, Always, recordWindow(TRecordWindowCommand::CombinedReport)),
               showWindow(TRecordWindowCommand::CombinedReport));
    MakeAction(&A::actnViewClinicalAuditData, "actnViewClinicalAuditData",
               QStringLiteral("Telvo Audit Patient Data"), Keys(Qt::CTRL | Qt::Key_A),
               rule(
                   view, true, Always, [loggedOn, audit] { return loggedOn() && audit(); }, true),
               member(&TMainForm::actnViewClinicalAuditDataExecute));
    MakeAction(&A::actnPatientZozovaReport, "actnPatientZozovaReport",
               QStringLiteral("Telvo A&udit Patient Report"), Keys(Qt::CTRL | Qt::Key_F),
               rule(view, true, Always, [loggedOn, audit] { return loggedOn() && audit(); }),
               roadsCall(&ITelvoServerRoads::ShowAuditPatientReport));
    MakeAction(&A::actnUserZozovaReport, "actnUserZozovaReport", QStringLiteral("Telvo Audi&t Center Report"),
               CtrlAltKeys(Qt::Key_F),
               rule(view, true, Always, [loggedOn, audit] { return loggedOn() && audit(); }),
               roadsCall(&ITelvoServerRoads::ShowAuditCentreReport));
    MakeAction(&A::actnDailyPef, "actnDailyPef", QStringLiteral("&Daily Graph"), {},
               rule(view, false, AdvancedMode, recordWindow(TRecordWindowCommand::DailyGraph), true),
               showWindow(TRecordWindowCommand::DailyGraph));
    MakeAction(&A::actnInterpretationInfo, "actnInterpretationInfo",
               QStringLiteral("&Interpretation Information"), {},
               rule(view, false, AdvancedMode, recordWindow(TRecordWindowCommand::InterpretationInfo)),
               showWindow(TRecordWindowCommand::InterpretationInfo));
    MakeAction(&A::actnSerialPlot, "actnSerialPlot", QStringLiteral("S&erial Plot"), {},
               rule(view, false, Always, recordWindow(TRecordWindowCommand::SerialPlot)),
               showWindow(TRecordWindowCommand::SerialPlot));
    MakeAction(&A::actnViewComments, "actnViewComments", QStringLiteral("Ex&clusions / Comments"), {},
               rule(view, false, ResearchMode, recordWindow(TRecordWindowCommand::ViewComments)),
               showWindow(TRecordWindowCommand::ViewComments));
    MakeAction(&A::actnViewOpinions, "actnViewOpinions", QStringLiteral("&Opinions"), {},
               rule(view, false, ResearchMode, recordWindow(TRecordWindowCommand::ViewOpinions)),
               showWindow(TRecordWindowCommand::ViewOpinions));
    // A count above one replaces the usual test for a current record here, because the graph is
    // offered only with several records open.
    MakeAction(&A::actnAverageWorkplace, "actnAverageWorkplace", QStringLiteral("Dai&ly Workplace Graph"), {},
               rule(view, false, ResearchMode,
                    [this, moreRecords] {
                        return moreRecords() &&
                               RecordWindowRegistered(TRecordWindowCommand::AverageWorkplace);
                    }),
               showWindow(TRecordWindowCommand::AverageWorkplace));
    // The check mark is the stored full screen state: actnMaxSpaceExecute applies it, and
    // ShowRecordWindowAction reads it for windows opened later.
    MakeAction(&A::actnMaxSpace, "actnMaxSpace", QStringLiteral("&Full Screen"), {},
               rule(view, false, ResearchMode, Always, true), member(&TMainForm::actnMaxSpaceExecute));
    actnMaxSpace->setCheckable(true);

    // Tools
    MakeAction(
        &A::actnBackupPersonalDetails, "actnBackupPersonalDetails", QStringLiteral("Bac&kup Patient Details"),
        {}, rule(tools, false, Always, [loggedOn, patientDetails] { return loggedOn() && patientDetails(); }),
        roadsCall(&ITelvoServerRoads::BackupPersonalDetails));
    MakeAction(
        &A::actnRestorePersonalDetailsFile, "actnRestorePersonalDetailsFile",
        QStringLiteral("Rest&ore Patient Details"), {},
        rule(tools, false, Always, [loggedOn, patientDetails] { return loggedOn() && patientDetails(); }),
        roadsCall(&ITelvoServerRoads::RestorePersonalDetails));
    MakeAction(
        &A::actnSaveLocalBackups, "actnSaveLocalBackups", QStringLiteral("Sa&ve local backups"), {},
        rule(tools, false, Always,
             [loggedOn, backups = offers(TServerRoad::LocalBackups)] { return loggedOn() && backups(); }),
        roadsCall(&ITelvoServerRoads::SaveLocalBackups));
    MakeAction(&A::actnSetEvents, "actnSetEvents", QStringLiteral("&Add standard event times"), {},
               rule(
                   tools, false, Always, [this] { return AnyEditableRecords(); }, true),
               member(&TMainForm::actnSetEventsExecute));
    MakeAction(
        &A::actnManyRecordEntry, "actnManyRecordEntry", QStringLiteral("Many Pati&ent Header Data Entry"), {},
        rule(tools, false, ResearchMode,
             [moreRecords, command] { return moreRecords() && command(TMainCommand::ManyRecordEntry)(); }),
        run(TMainCommand::ManyRecordEntry));
    // Shorthand for the Tools entries of research mode that have no shortcut, no tool bar button
    // and no separator. The entry is enabled when its own condition holds and a handler is
    // registered, tested in that order.
    const auto researchCommand = [this, current, command, run](QAction *A::*field, const char *name,
                                                               const QString &caption, TMainCommand c,
                                                               std::function<bool()> needs) {
        MakeAction(field, name, caption, {},
                   TActionRule{nullptr, &TMainForm::ToolsMenu, false, false, ResearchMode,
                               [needs, command, c] { return needs() && command(c)(); }},
                   run(c));
    };
    researchCommand(&A::actnInterpretAll, "actnInterpretAll", QStringLiteral("Inte&rpret All Files"),
                    TMainCommand::InterpretAll, current);
    researchCommand(&A::actnAnonymise, "actnAnonymise", QStringLiteral("A&nonymise All Patients"),
                    TMainCommand::Anonymise, [this] { return AnyEditableRecords(); });
    researchCommand(&A::actnListDemographics, "actnListDemographics",
                    QStringLiteral("E&xport All Open Patients to CSV (for Excel)"),
                    TMainCommand::ListDemographics, current);
    researchCommand(&A::actnImportSuppInfo, "actnImportSuppInfo",
                    QStringLiteral("Import &Supplemental Information from CSV"), TMainCommand::ImportSuppInfo,
                    Always);
    researchCommand(&A::actnTidyStartEnd, "actnTidyStartEnd",
                    QStringLiteral("Ti&dy Events at Start / End for All Files"), TMainCommand::TidyStartEnd,
                    [this] { return AnyEditableRecords(); });
    researchCommand(&A::actnListBlowDataSequential2, "actnListBlowDataSequential2",
                    QStringLiteral("Export This Patient Blo&w Data - One line per blow"),
                    TMainCommand::ListBlowDataSequential2, current);
    researchCommand(&A::actnListBlowDataSequential, "actnListBlowDataSequential",
                    QStringLiteral("Export This Patient &Blow Data - One line per reading"),
                    TMainCommand::ListBlowDataSequential, current);
    researchCommand(&A::actnListBlowDataTabulated, "actnListBlowDataTabulated",
                    QStringLiteral("Export A&ll Open Patients Blow Data Summary"),
                    TMainCommand::ListBlowDataTabulated, current);
    // The entry can still be chosen with a record open, and its work then says that the export is
    // no longer supported.
    MakeAction(&A::actn2110v2, "actn2110v2", QStringLiteral("Create Vitalograph 2110 v&2 Database"), {},
               rule(tools, false, ResearchMode, current), [] { ShowMessage(NoLongerSupported); });
    // This tool tip survives because the loop at the end of the method replaces tool tips only for
    // actions that go on the tool bar.
    actn2110v2->setToolTip(QStringLiteral("Convert files to a vitalograph database, version 2."));
    MakeAction(&A::actnRunTestScript, "actnRunTestScript", QStringLiteral("Run &Test Script"),
               CtrlAltKeys(Qt::Key_T), rule(tools, false, ResearchMode, command(TMainCommand::RunTestScript)),
               run(TMainCommand::RunTestScript));
    // Without registered options, or with ExcelVersion set to efNone, no spreadsheet command is
    // enabled. The test is shared by the Tools entry and by the research spreadsheet action
    // further down.
    const auto spreadsheet = [current] {
        const TProgramOptions *options = RegisteredProgramOptions();
        return current() && options && options->ExcelVersion != efNone;
    };
    researchCommand(&A::actnPrePostShift, "actnPrePostShift", QStringLiteral("&Pre Post Shift Readings"),
                    TMainCommand::PrePostShift, spreadsheet);
    MakeAction(&A::actnTamsaResearch, "actnTamsaResearch", QStringLiteral("C&ustom Research"), {},
               rule(tools, false, ResearchMode, Always), nothing);
    researchCommand(&A::actnTestOpenAndSaveAnonymousDetails, "actnTestOpenAndSaveAnonymousDetails",
                    QStringLiteral("Test Open And Save Anon&ymous Details"),
                    TMainCommand::TestOpenAndSaveAnonymousDetails, loggedOn);
    researchCommand(&A::actnTestOpenAndSaveInternetRecords, "actnTestOpenAndSaveInternetRecords",
                    QStringLiteral("Test Open And Save Telvo Server Re&cords"),
                    TMainCommand::TestOpenAndSaveInternetRecords, loggedOn);
    researchCommand(&A::actnLoadTestInternetDatabase, "actnLoadTestInternetDatabase",
                    QStringLiteral("Load Test Telvo Server"), TMainCommand::LoadTestInternetDatabase,
                    loggedOn);
    // Here the log on decides whether the entry is shown at all, while the registered command
    // decides whether it is enabled. Most other entries use the log on for the enabled state.
    MakeAction(&A::actnSaveTelvo2BetaFiles, "actnSaveTelvo2BetaFiles",
               QStringLiteral("Save old Telvo 2 Beta &Files"), {},
               rule(tools, false, loggedOn, command(TMainCommand::SaveTelvo2BetaFiles), true),
               run(TMainCommand::SaveTelvo2BetaFiles));
    // Shown only while the EPR is in use, and enabled only for a record that is marked as being in
    // the internet database, since the handler resets the ids that tie it there.
    MakeAction(&A::actnFixLostInternetRecord, "actnFixLostInternetRecord",
               QStringLiteral("Fix Lost Internet Record"), {},
               rule(
                   tools, false, [] { return UsingEPR(); },
                   [this] {
                       return FCurrentRecord && FCurrentRecord->Locked()->Demographic()->InInternetDatabase();
                   }),
               member(&TMainForm::actnFixLostInternetRecordExecute));
    // The rule asks only whether the server offers patient details; the handler makes its own
    // checks of the personal details file before it exports.
    MakeAction(&A::actnExportPatientDetails, "actnExportPatientDetails",
               QStringLiteral("Export Pat&ient Details"), {},
               rule(tools, false, Always, patientDetails, true),
               member(&TMainForm::actnExportPatientDetailsExecute));
    MakeAction(
        &A::actnExportPatientDetailsOpenRecords, "actnExportPatientDetailsOpenRecords",
        QStringLiteral("Export Patient Details for all Open Records"), {},
        rule(tools, false, Always, [current, patientDetails] { return current() && patientDetails(); }),
        roadsCall(&ITelvoServerRoads::ExportPatientDetailsOfOpenRecords));
    MakeAction(&A::actnImportPatientDetails, "actnImportPatientDetails",
               QStringLiteral("I&mport Patient Details"), {}, rule(tools, false, Always, patientDetails),
               member(&TMainForm::actnImportPatientDetailsExecute));
    MakeAction(&A::actnRemovePatientsAndRecords, "actnRemovePatientsAndRecords",
               QStringLiteral("Delete Patients / Records"), {}, rule(tools, false, Always, patientDetails),
               member(&TMainForm::actnRemovePatientsAndRecordsExecute));
    MakeAction(&A::actnShutdownTelvoServer, "actnShutdownTelvoServer",
               QStringLiteral("Shutdown Telvo Server"), {}, rule(tools, false, Never, ResearchMode), nothing);
    MakeAction(&A::actnTelvoServerConnectionChecker, "actnTelvoServerConnectionChecker",
               QStringLiteral("Connection Checker"), {}, rule(tools, false, ResearchMode, Always, true),
               [] { ShowConnectionChecker(); });
    researchCommand(&A::actnQueryServerAlive, "actnQueryServerAlive",
                    QStringLiteral("C&heck Telvo Server is Online"), TMainCommand::QueryServerAlive, Always);

    // Window
    MakeAction(&A::actnCascade, "actnCascade", QStringLiteral("&Cascade"), {},
               rule(window, false, Always, activeChild), [this] { mdiArea->cascadeSubWindows(); });
    // Tiling needs at least two windows to divide the area between; the count includes minimised
    // windows, which TileChildren then passes over.
    MakeAction(&A::actnTileVertical, "actnTileVertical", QStringLiteral("Tile &Vertical"), {},
               rule(window, false, Always, [children] { return children() > 1; }),
               [this] { TileChildren(Qt::Vertical); });
    MakeAction(&A::actnTileHorizontal, "actnTileHorizontal", QStringLiteral("Tile &Horizontal"), {},
               rule(window, false, Always, [children] { return children() > 1; }),
               [this] { TileChildren(Qt::Horizontal); });
    MakeAction(&A::actnMinimiseAll, "actnMinimiseAll", QStringLiteral("Minimise A&ll"), {},
               rule(window, false, Always, [children] { return children() > 0; }),
               member(&TMainForm::actnMinimiseAllExecute));
    MakeAction(&A::actnArrangeIcons, "actnArrangeIcons", QStringLiteral("&Arrange Icons"), {},
               rule(window, false, Always, [children] { return children() > 0; }),
               member(&TMainForm::actnArrangeIconsExecute));
    MakeAction(&A::actnPrevious, "actnPrevious", QStringLiteral("&Previous"), Keys(Qt::CTRL | Qt::Key_U),
               rule(
                   window, false, Always, [children] { return children() > 1; }, true),
               member(&TMainForm::actnPreviousExecute));
    MakeAction(&A::actnNext, "actnNext", QStringLiteral("&Next"), Keys(Qt::CTRL | Qt::Key_I),
               rule(window, false, Always, [children] { return children() > 1; }),
               member(&TMainForm::actnNextExecute));
    // Wraps a window call without arguments for the active child, looked up at the click, and does
    // nothing without one. It also accepts members that QMdiSubWindow inherits, such as
    // showMinimized.
    const auto onActive = [this](void (QMdiSubWindow::*call)()) {
        return [this, call] {
            if (QMdiSubWindow *child = ActiveChild())
                (child->*call)();
        };
    };
    MakeAction(&A::actnMinimise, "actnMinimise", QStringLiteral("&Minimise"), {},
               rule(window, false, Always, activeChild, true), onActive(&QMdiSubWindow::showMinimized));
    // Its predicates are the other way round from its neighbours: without an active child this
    // entry disappears, where Minimise and Maximise stay and are greyed.
    MakeAction(&A::actnRestore, "actnRestore", QStringLiteral("&Restore"), {},
               rule(window, false, activeChild, Always), onActive(&QMdiSubWindow::showNormal));
    MakeAction(&A::actnMaximise, "actnMaximise", QStringLiteral("Maximi&se"), {},
               rule(window, false, Always, activeChild), onActive(&QMdiSubWindow::showMaximized));
    MakeAction(&A::actnCloseWindow, "actnCloseWindow", QStringLiteral("Cl&ose"), {},
               rule(window, false, Always, activeChild), [this] {
                   if (QMdiSubWindow *child = ActiveChild())
                       child->close();
               });
    // This and the entries below act on the main window itself, not on a child, so they stay
    // enabled with no child open.
    MakeAction(&A::actnMinimiseApp, "actnMinimiseApp", QStringLiteral("M&inimise Application"),
               Keys(Qt::CTRL | Qt::Key_F9), rule(window, false, Always, Always, true),
               [this] { showMinimized(); });
    MakeAction(&A::actnMaximiseApp, "actnMaximiseApp", QStringLiteral("Ma&ximise Application"),
               Keys(Qt::CTRL | Qt::Key_F10), rule(window, false, Always, Always),
               [this] { showMaximized(); });
    MakeAction(&A::actnMaximiseAllScreens, "actnMaximiseAllScreens",
               QStringLiteral("Maximis&e across all screens"), {}, rule(window, false, Always, Always),
               member(&TMainForm::actnMaximiseAllScreensExecute));

    // Help
    MakeAction(&A::actnHelp, "actnHelp", QStringLiteral("&Contents"), Keys(QKeyCombination(Qt::Key_F1)),
               rule(help, true, Always, Always), member(&TMainForm::actnHelpExecute));
    MakeAction(&A::actnHelpAbout, "actnHelpAbout", QStringLiteral("&About"), {},
               rule(help, false, Always, command(TMainCommand::About)), run(TMainCommand::About));
    // An empty page name stands for the site's own address; the two entries below pass a path with
    // a leading slash, which OpenWebPage relies on.
    MakeAction(&A::actnWebsiteHome, "actnWebsiteHome", QStringLiteral("Telvo Website - &Home"), {},
               rule(help, false, Always, Always, true), [this] { OpenWebPage(QString()); });
    MakeAction(&A::actnWebsiteTelvo, "actnWebsiteTelvo",
               QStringLiteral("Telvo Website - &Telvo program section"), {},
               rule(help, false, Always, Always), [this] { OpenWebPage(QStringLiteral("/telvo.aspx")); });
    MakeAction(
        &A::actnWebsiteOA, "actnWebsiteOA", QStringLiteral("Telvo Website - Occupational asthma section"), {},
        rule(help, false, Always, Always), [this] { OpenWebPage(QStringLiteral("/specialists.aspx")); });

    // The tool bar alone
    MakeAction(&A::actnPreviousRecord, "actnPreviousRecord", QStringLiteral("Previous Patient"),
               Keys(Qt::CTRL | Qt::Key_Q), rule(none, true, Always, moreRecords),
               member(&TMainForm::actnPreviousRecordExecute));
    MakeAction(&A::actnNextRecord, "actnNextRecord", QStringLiteral("Next Patient"),
               Keys(Qt::CTRL | Qt::Key_W), rule(none, true, Always, moreRecords),
               member(&TMainForm::actnNextRecordExecute));

    // On no bar
    const auto inDatabase = [this](bool extracted) {
        // Used with false for Add and true for Update. When options report a database and a record
        // is current, exactly one of the two is marked as shown: a record not extracted from the
        // database gets Add, an extracted one Update.
        return [this, extracted] {
            const TProgramOptions *options = RegisteredProgramOptions();
            return FCurrentRecord && options && options->DatabasePresent &&
                   FCurrentRecord->Locked()->Demographic()->ExtractedFromDatabase() == extracted;
        };
    };
    MakeAction(&A::actnAddDatabase, "actnAddDatabase", QStringLiteral("Add to &Database"), {},
               rule(none, false, inDatabase(false), command(TMainCommand::AddDatabase)),
               run(TMainCommand::AddDatabase));
    MakeAction(&A::actnUpdateDatabase, "actnUpdateDatabase", QStringLiteral("Update in &Database"), {},
               rule(none, false, inDatabase(true), command(TMainCommand::UpdateDatabase)),
               run(TMainCommand::UpdateDatabase));
    MakeAction(&A::actn2110v1, "actn2110v1", QStringLiteral("Create Vitalograph 2110 v&1 Database"), {},
               rule(none, false, ResearchMode, current), [] { ShowMessage(NoLongerSupported); });
    actn2110v1->setToolTip(QStringLiteral("Convert files to a vitalograph database, version 1."));
    MakeAction(&A::actnInfectionTest, "actnInfectionTest", QStringLiteral("Infection Pattern Test"), {},
               rule(none, false, ResearchMode, command(TMainCommand::InfectionTest)),
               run(TMainCommand::InfectionTest));
    MakeAction(&A::actnResearchSpreadsheet, "actnResearchSpreadsheet", QStringLiteral("Research Spreadsheet"),
               {},
               rule(none, false, ResearchMode,
                    [spreadsheet, command] {
                        return spreadsheet() && command(TMainCommand::ResearchSpreadsheet)();
                    }),
               run(TMainCommand::ResearchSpreadsheet));
    // On no menu or bar, so it is reached by its keys, Ctrl+Alt+E or Ctrl+Shift+Alt+E. Each use
    // flips the global flag EPRUserInterface, so a second use undoes the first.
    MakeAction(&A::Action1, "Action1", QStringLiteral("actnuiepr"), CtrlAltKeys(Qt::Key_E),
               rule(none, false, Always, Always), [] { EPRUserInterface = !EPRUserInterface; });
    MakeAction(&A::actnsaveastdf, "actnsaveastdf", QStringLiteral("Save as old format TDF"), {},
               rule(none, false, Never, Always), nothing);
    MakeAction(&A::actnChoosepatient, "actnChoosepatient", QStringLiteral("Choose Patient"), {},
               rule(none, false, Always, moreRecords), member(&TMainForm::actnChoosepatientExecute));
    MakeAction(&A::actnImportAsma1, "actnImportAsma1", QStringLiteral("Import Readings From Asma1"), {},
               rule(none, false, Always,
                    [current, command] { return current() && command(TMainCommand::ImportAsma1)(); }),
               run(TMainCommand::ImportAsma1));
    // Throws on purpose, from the same place as the work of any other action, so that the handling
    // of an escaped exception can be tried by key.
    MakeAction(&A::actnCreateExceptionToTestEurekaLog, "actnCreateExceptionToTestEurekaLog",
               QStringLiteral("actnCreateExceptionToTestEurekaLog"), CtrlAltKeys(Qt::Key_L),
               rule(none, false, Always, Always), [] {
                   throw Exception(QStringLiteral(
                       "This is a test exception to make sure that EurekaLog is working properly"));
               });
    MakeAction(&A::actnCustomDebug, "actnCustomDebug", QStringLiteral("actnCustomDebug"),
               CtrlAltKeys(Qt::Key_D), rule(none, false, Always, command(TMainCommand::CustomDebug)),
               run(TMainCommand::CustomDebug));

    // The action fields are read here, so this list has to stay below the MakeAction calls that
    // set them. A new tool bar action needs a line here to get an icon.
    const QList<std::pair<QAction *, const char *>> icons{{actnNewInternetRecord, "document-new"},
                                                          {actnNew, "document-new"},
                                                          {actnNewEPR, "telvo-new-epr"},
                                                          {actnopeninternet, "document-open"},
                                                          {actnOpen, "document-open"},
                                                          {actnOpenEPR, "telvo-open-epr"},
                                                          {actnSave, "document-save"},
                                                          {actnPrint, "document-print"},
                                                          {actnPrintPreview, "document-print-preview"},
                                                          {EditCut1, "edit-cut"},
                                                          {EditCopy1, "edit-copy"},
                                                          {EditPaste1, "edit-paste"},
                                                          {actnNewDataSheet, "x-office-spreadsheet"},
                                                          {actnReport, "x-office-document"},
                                                          {actnChooseInterpretation, "telvo-interpretation"},
                                                          {actnHeaderData, "telvo-patient-details"},
                                                          {actnViewClinicalAuditData, "telvo-audit-data"},
                                                          {actnPatientZozovaReport, "telvo-audit-patient"},
                                                          {actnUserZozovaReport, "telvo-audit-centre"},
                                                          {actnHelp, "help-contents"},
                                                          {actnPreviousRecord, "go-previous"},
                                                          {actnNextRecord, "go-next"}};
    for (const auto &[action, name] : icons)
        action->setIcon(ActionIcon(QString::fromLatin1(name)));
    // Tool bar buttons show the caption without its mnemonic mark: "Ne&w EPR Record" becomes "New
    // EPR Record". text() returns a copy, so the menu caption keeps its mark.
    for (const TActionRule &rule : FActionRules)
        if (rule.ToolBar)
            rule.Action->setToolTip(rule.Action->text().remove(QLatin1Char('&')));
}

// Creates the menus empty and lets each fill itself just before it opens. The shortcuts do not
// depend on this, because MakeAction also adds the actions to the window. FMRUMenu has to exist
// before this is called.
void TMainForm::CreateMenus()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    // The recent files, hidden as they have always been.
    ReopenMenu = new QMenu(QStringLiteral("&Reopen"), FileMenu);
    // The recent files menu is owned by the File menu as its parent but is not added to it as an
    // entry. FMRUMenu still has a menu to keep its items in.
    FMRUMenu->setActionClient(ReopenMenu);
    EditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    ViewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    ToolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    WindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    // The connection keeps the field, not the menu, because FillMenu compares it with the field
    // stored in each rule.
    for (QMenu *TMainForm::*menu : {&TMainForm::FileMenu, &TMainForm::EditMenu, &TMainForm::ViewMenu,
                                    &TMainForm::ToolsMenu, &TMainForm::WindowMenu, &TMainForm::HelpMenu})
        connect(this->*menu, &QMenu::aboutToShow, this, [this, menu] { FillMenu(menu); });
}

// Rebuilds one menu from the rules each time it is about to open, so entries come and go with the
// mode, the log on and the open records.
void TMainForm::FillMenu(QMenu *TMainForm::*menuField)
{
    // This must come first: the loop below reads the cached IsShown, and the entries show the
    // enabled state that is set here.
    UpdateActions();
    QMenu *menu = this->*menuField;
    // Clearing deletes only the actions that the menu owns, such as the window list items. The
    // command actions belong to the main window and are merely taken out.
    menu->clear();
    bool separate = false;
    for (const TActionRule &rule : FActionRules) {
        if (rule.Menu != menuField)
            continue;
        // The wish for a separator is carried over hidden entries to the next shown one. Outside
        // advanced mode Daily Graph is hidden, so the line it asks for appears above Serial Plot
        // instead.
        separate = separate || rule.SeparatorBefore;
        if (!rule.IsShown)
            continue;
        // No line is drawn at the top of an empty menu, and because a line is added only together
        // with an entry, none is left at the foot either.
        if (separate && !menu->isEmpty())
            menu->addSeparator();
        separate = false;
        menu->addAction(rule.Action);
    }
    // The list of open windows goes after the commands, so it is added once the loop is done.
    if (menuField == &TMainForm::WindowMenu)
        BuildWindowMenu();
}

// Appends one checkable entry for each child window. FillMenu has cleared the menu before, which
// removed the entries of the last opening, so nothing piles up.
void TMainForm::BuildWindowMenu()
{
    // Creation order keeps a window's number the same while the user moves between windows;
    // closing one shifts the numbers of those created after it.
    const QList<QMdiSubWindow *> children = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (!children.isEmpty())
        WindowMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow *child : children) {
        // The first window gets "&1 Title", so the digit 1 is its mnemonic; from the tenth on,
        // only the first digit is one. The title is inserted last, so a percent sign in it is not
        // taken for a place marker.
        QAction *item =
            WindowMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(child->windowTitle()));
        item->setCheckable(true);
        item->setChecked(child == ActiveChild());
        // The guarded pointer becomes null when the window is destroyed, so an entry that outlives
        // its window does nothing.
        connect(item, &QAction::triggered, this, [this, child = QPointer<QMdiSubWindow>(child)] {
            if (child)
                ShowChild(child);
        });
    }
}

// Collects the shown tool bar actions in rule order, from the cached IsShown that UpdateActions
// has just refreshed.
void TMainForm::FillToolBar()
{
    QList<QAction *> shown;
    for (const TActionRule &rule : FActionRules)
        if (rule.ToolBar && rule.IsShown)
            shown << rule.Action;
    // UpdateActions runs often, and rebuilding the bar each time would be needless work and could
    // flicker. A change of enabled state alone needs no rebuild, because the buttons follow their
    // actions.
    if (shown == FToolBarShown)
        return;
    FToolBarShown = shown;
    tbMain->clear();
    tbMain->addActions(shown);
}

// Gives the answer cached by the last update and does not run the predicate again. An action
// without a rule counts as not shown.
bool TMainForm::IsShown(const QAction *action) const
{
    for (const TActionRule &rule : FActionRules)
        if (rule.Action == action)
            return rule.IsShown;
    return false;
}

// Action states

void TMainForm::UpdateAction(TActionRule &rule)
{
    // The result is only stored for the menus and the tool bar; the action itself is not hidden. A
    // shortcut therefore still works for an action that is not shown, as long as its Enabled
    // predicate allows it.
    rule.IsShown = rule.Shown();
    rule.Action->setEnabled(rule.Enabled());
}

// Brings everything that depends on the state of the program up to date. The rules come first,
// since the tool bar is filled from their results.
void TMainForm::UpdateActions()
{
    for (TActionRule &rule : FActionRules)
        UpdateAction(rule);
    // The actions can be judged while there is no tool bar yet; the other parts below are used
    // without such a test and have to exist.
    if (tbMain)
        FillToolBar();
    // The record panel opens the list of patients, which offers a choice only from the second
    // record on.
    pcurrentrecord->setClickable(getNumRecords() > 1);
    ExplainLogOnNeeded();
    FollowActivePatientWindow();
    UpdateStatusBar();
}

// Says why New Record and Open are disabled when a server offers records but nobody is logged on,
// in their tool tips and on the hint line.
void TMainForm::ExplainLogOnNeeded()
{
    const ITelvoServerRoads *server = TelvoServerRoads();
    // This mirrors the log on test in the Enabled predicates of the two actions. If one is changed
    // the other has to follow, or the explanation will not match the buttons.
    const bool needed = server && server->Offers(TServerRoad::Records) && !LoggedOn();
    for (QAction *action : {actnNewInternetRecord, actnopeninternet}) {
        // The caption is taken from the action's text each time, not from its last tool tip, so
        // the explanation is not appended twice and goes away after the log on.
        const QString caption = action->text().remove(QLatin1Char('&'));
        action->setToolTip(needed ? caption + QStringLiteral(": ") + LogOnNeeded : caption);
    }
    // The hint line says it while it has nothing else to say.
    if (needed && Foot->pHint->text().isEmpty())
        SetHint(LogOnNeededHint);
    else if (!needed)
        ClearHint(LogOnNeededHint);
}

// Sees key presses before they reach the focused control and refreshes the rules they concern. The
// event is not consumed here but handed on to the base class.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt asks the focused control whether it takes the key before it looks for a shortcut: the action
    // of the key is judged then, so that it fires exactly when its rule allows it now.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Keys pressed in a dialog or another top-level window are left alone, since this window's
        // shortcuts are not meant there. The watched object need not be a widget, hence the null
        // test.
        if (widget && widget->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The key with its modifiers is compared with the whole shortcut list, so either form
            // of a Ctrl+Alt action is found. Only the matching rules are judged, which keeps
            // ordinary typing cheap.
            const QKeySequence pressed(key->keyCombination());
            for (TActionRule &rule : FActionRules)
                if (rule.Action->shortcuts().contains(pressed))
                    UpdateAction(rule);
        }
    }
    return TJarnMDIFrame::eventFilter(watched, event);
}

// Without a log on object, as when no server is used, the answer is false, and the commands that
// require a log on stay disabled.
bool TMainForm::LoggedOn() const
{
    ITelvoServerLogOn *logOn = TelvoServerLogOn();
    return logOn && logOn->LoggedOn();
}

// The shared test for commands that change the current record; with no current record the answer
// is false.
bool TMainForm::CurrentEditable() const
{
    return FCurrentRecord && !FCurrentRecord->Locked()->IsReadOnly();
}

// Tells whether some child window holds an edit of the given record that is still pending; a null
// record means an edit of any record.
bool TMainForm::Typing(const TSpirometryRecordContainer *record) const
{
    for (QMdiSubWindow *child : mdiArea->subWindowList())
        if (auto *window = qobject_cast<TJarnMDIChild *>(child))
            if (const TSpirometryRecordContainer *typed = window->PendingEditRecord())
                if (!record || typed == record)
                    return true;
    return false;
}

// Two kinds of factory can supply the window for a command, and either one is enough.
bool TMainForm::RecordWindowRegistered(TRecordWindowCommand command) const
{
    return bool(RecordWindowFactory(command)) || bool(ChildWindowFactory(command));
}

// Opens the window for a command and, while full screen is switched on, gives it the same
// treatment that actnMaxSpaceExecute gave to the windows open at that time.
void TMainForm::ShowRecordWindowAction(TRecordWindowCommand command)
{
    TfCurrentSerialSpirometryRecordMDI *window = ShowRecordWindow(command);
    // ShowRecordWindow can return null, and then there is nothing to enlarge.
    if (window && actnMaxSpace->isChecked()) {
        window->showMaximized();
        window->MaximiseUsableArea(true);
    }
}

// Looks the handler up at the moment of use and passes it this window; a command without a handler
// is ignored, so callers need no test of their own.
void TMainForm::RunMainCommand(TMainCommand command)
{
    if (const TMainCommandHandler handler = MainCommand(command))
        handler(*this);
}

// Action handlers
void TMainForm::actnNewInternetRecordExecute()
{
    // The pointer owns the new record until OpenNewRecord takes it over. On a return before that,
    // the record is destroyed with it and nothing is left open.
    auto record = std::make_unique<TSpirometryRecordContainer>();
    // The default meter is set before the roads part, so a local record and a server record both
    // start with it.
    record->Editable()->Demographic()->setMeterType(omMiniWrightNonLinear);
    ITelvoServerRoads *server = TelvoServerRoads();
    if (!server) {
        // Local mode: the record's first save asks its file name.
        record->Editable()->setModified(false);
        // On this road the start date is taken from Date(), on the other from the server's
        // NewRecordStartDate.
        OpenNewRecord(std::move(record), Date());
        return;
    }
    TProcessMessageInPopup popup;
    if (!server->CanOpenPersonalDetailsFile(popup))
        return;
    // Set before the first save, so that SaveRecord sees a record that belongs to the server.
    record->Editable()->Demographic()->setInInternetDatabase(true);
    // A record the server took whose identity could not be stored opens still changed, so that its next
    // save stores it: freed, it would leave its record and patient on the server without a name. So does
    // one that went out without an answer (it has its key then): the server may hold it.
    if (SaveRecord(*record, true) || record->InternetRecordID() >= 0 ||
        !record->Locked()->Demographic()->NewRecordKey().isEmpty())
        OpenNewRecord(std::move(record), server->NewRecordStartDate());
}

// With a server, its own dialog chooses the records and the method ends there; the file dialog
// further down is for local mode only.
void TMainForm::actnopeninternetExecute()
{
    if (ITelvoServerRoads *server = TelvoServerRoads()) {
        const QList<int> ids = server->OpenRecords();
        if (ids.isEmpty())
            return;
        // The search runs in the controller's order, not in the order of the ids. If ids 7 and 9
        // come back and the record with 9 stands first in the list, that one becomes current, and
        // only its report is shown.
        for (TSpirometryRecordContainer *record : FController.AllRecords()) {
            if (ids.contains(record->InternetRecordID())) {
                setCurrentRecord(record);
                ShowRecordWindow(TRecordWindowCommand::Report);
                return;
            }
        }
        // Ids that match no open record end the action quietly; it must not fall through to the
        // file dialog.
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Several files can be picked at once, and all of them go to DstOpenFiles together.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("TDF"));
    TProgramOptions *options = RegisteredProgramOptions();
    // The last used directory is taken only if it still exists, for instance when a removable
    // drive has gone; otherwise the default directory is tried, if one is set.
    if (options && !options->LastOpenDirectory.isEmpty() && QDir(options->LastOpenDirectory).exists())
        dialog.setDirectory(options->LastOpenDirectory);
    else if (options && !options->DefaultDirectory.isEmpty())
        dialog.setDirectory(options->DefaultDirectory);
    dialog.setNameFilters(OpenRecordFileFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Remembers the directory of the first chosen file for next time. A cancelled dialog returns
    // earlier and leaves the remembered one as it was.
    if (options)
        options->LastOpenDirectory = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    DstOpenFiles(dialog.selectedFiles());
}

// What is closed depends on the active window: for a record's window, or with no window at all,
// the current record is closed; for any other kind only that window.
void TMainForm::actnCloseExecute()
{
    QMdiSubWindow *active = ActiveChild();
    if (!active || qobject_cast<TfCurrentSerialSpirometryRecordMDI *>(active)) {
        if (!FCurrentRecord)
            return;
        // The index has to be read before the record is closed, because afterwards its place in
        // the list is gone.
        FLastRecordIndex = getCurrentRecordIndex();
        // Holds back updates of the recent files menu until the end of this block, so that closing
        // the record causes one refresh there, not several.
        TUpdateBracket holdRecentFiles(*FMRUMenu);
        FController.CloseRecord(FCurrentRecord);
    } else {
        active->close();
    }
}

// A refusal from QuerySaveAndCloseAll leaves the windows as they are. Closing the sub-windows
// afterwards also reaches those that belong to no record.
void TMainForm::actnCloseAllExecute()
{
    if (!QuerySaveAndCloseAll())
        return;
    mdiArea->closeAllSubWindows();
}

void TMainForm::SaveFile()
{
    if (!FCurrentRecord)
        return;
    // The success of an earlier save must not stand for this one.
    SetHint(QString());
    SaveRecord(*FCurrentRecord, false);
}

void TMainForm::actnSaveAllExecute()
{
    // With a server, the personal details file must be usable and its creation agreed to before
    // anything is saved. The question is asked only after the first check has passed, and a
    // refusal stops the saving of all records. Without a server this step is skipped.
    if (ITelvoServerRoads *server = TelvoServerRoads()) {
        TProcessMessageInPopup popup;
        if (!server->CanOpenPersonalDetailsFile(popup) || !server->ConfirmCreatePersonalDetailsFile())
            return;
    }
    SetHint(QString());
    // Each open record is marked before SaveAll runs; done afterwards, the marks would come too
    // late for this save.
    for (TSpirometryRecordContainer *record : FController.AllRecords())
        MarkBackedUpChangesForSaving(*record);
    SaveRoad().SaveAll(FController);
}

void TMainForm::actninternetloginExecute()
{
    if (ITelvoServerLogOn *logOn = TelvoServerLogOn())
        logOn->LogOn();
}

void TMainForm::actnExitExecute()
{
    // close() sends the window a close event, as its title bar button does, so whatever handles
    // that event can still refuse to end the program.
    close();
}

void TMainForm::actnNewDataSheetExecute()
{
    ShowDataSheet();
}

void TMainForm::actnPreviousExecute()
{
    PreviousChild();
}

void TMainForm::actnNextExecute()
{
    NextChild();
}

// Works as a switch: with the list of patients open it closes it, otherwise it opens it below the
// record panel.
void TMainForm::actnChoosepatientExecute()
{
    if (FRecordPopup) {
        FRecordPopup.reset();
        return;
    }
    FRecordPopup = TJarnForm::CreateForm<Tfrecordlist>();
    Tfrecordlist &popup = *FRecordPopup;
    // The list gets the panel's width and the current record, so that it lines up with the panel
    // it drops from and can mark the present choice.
    popup.setRecords(FController.AllRecords(), FCurrentRecord, pcurrentrecord->width());
    popup.OnSelect = [this](TSpirometryRecordContainer *record) { setCurrentRecord(record); };
    // The pop-up is a window of its own and is placed in screen coordinates; the point (0, height)
    // is the lower left corner of the panel.
    popup.move(pcurrentrecord->mapToGlobal(QPoint(0, pcurrentrecord->height())));
    // The form comes from the cache: its earlier uses were connected too.
    disconnect(&popup, &QDialog::finished, this, nullptr);
    connect(&popup, &QDialog::finished, this, [this] {
        // A click on the record panel that closed the pop-up must not open it again.
        FPopupJustClosed = true;
        // The zero timer runs after the present event has been dealt with. Until then the flag
        // tells the panel that this same click closed the list. The form is also let go only then,
        // not from inside its own finished signal.
        QTimer::singleShot(0, this, [this] {
            FPopupJustClosed = false;
            FRecordPopup.reset();
        });
    });
    popup.show();
    // The focus is set after the form is shown, so that the arrow keys work in the list at once.
    popup.patients->setFocus();
}

void TMainForm::actnHelpExecute()
{
    HelpClick();
}

void TMainForm::actnSaveToInternetExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    TProcessMessageInPopup popup;
    // The three tests stand in this order because the last one calls the server. Without a server
    // or a record nothing happens.
    if (!FCurrentRecord || !server || !server->CanOpenPersonalDetailsFile(popup))
        return;
    // The mark has to be there before SaveFile, so that the save treats the record as one of the
    // server's.
    FCurrentRecord->Editable()->Demographic()->setInInternetDatabase(true);
    SaveFile();
}

void TMainForm::actnsavealltointernetExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    TProcessMessageInPopup popup;
    // Unlike the ordinary Save All, this needs a server; the creation question comes last, after
    // the checks that can fail without asking the user.
    if (!server || !server->CanOpenPersonalDetailsFile(popup) || !server->ConfirmCreatePersonalDetailsFile())
        return;
    // The loop marks every open record, including those that were opened from files, before the
    // one call that saves them all.
    for (TSpirometryRecordContainer *record : FController.AllRecords())
        record->Editable()->Demographic()->setInInternetDatabase(true);
    SaveRoad().SaveAll(FController);
}

// A window that keeps its own interpretation decides for itself, so its settings can be open to
// choice even for a read-only record. For other windows the record must be editable.
bool TMainForm::actnChooseInterpretationEnabled() const
{
    if (!FCurrentRecord || !MainFormDialogs().InterpretationMode)
        return false;
    if (const auto *window =
            qobject_cast<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI *>(ActiveChild()))
        return window->AllowUserChangeOfInterpretation();
    return !FCurrentRecord->Locked()->IsReadOnly();
}

void TMainForm::actnChooseInterpretationExecute()
{
    TProcessMessageInPopup popup;
    if (!FController.CheckNoTotal(popup))
        return;
    const auto &dialog = MainFormDialogs().InterpretationMode;
    if (!dialog)
        return;
    // The dialog works on this separate copy. If it is cancelled, neither the window nor the
    // record has been touched.
    TInterpretationContainer settings;
    if (auto *window = qobject_cast<TfCurrentSerialSpirometryRecordKeepsInterpretationMDI *>(ActiveChild())) {
        // The window's own settings; the record is not changed.
        if (!window->AllowUserChangeOfInterpretation())
            return;
        // Reads the window's settings into the copy, and writes them back only when the dialog is
        // accepted. The return below keeps the record's own interpretation out of it.
        window->copyInterpretation(*settings.Editable());
        if (dialog(*settings.Editable()))
            window->setInterpretation(*settings.Locked());
        return;
    }
    if (!FCurrentRecord)
        return;
    const TInterpretationReadOnly &current = *FCurrentRecord->Locked()->Demographic()->Interpretation();
    settings.Editable()->Copy(current);
    // Accepting the dialog without changing anything counts as no change, so the record is not
    // written to and its windows are not told.
    if (!dialog(*settings.Editable()) || settings.Locked()->EqualTo(current))
        return;
    // The record's windows hear one change.
    const TUpdateBracket updates(*FCurrentRecord->Editable());
    FCurrentRecord->Editable()->Demographic()->setInterpretation(*settings.Locked());
}

void TMainForm::actnHeaderDataExecute()
{
    TProcessMessageInPopup popup;
    // The dialog needs a current record and a registered PatientDemographics function. These tests
    // repeat those of the rule, because the state can have changed since the action was last
    // judged.
    if (!FController.CheckNoTotal(popup) || !FCurrentRecord || !MainFormDialogs().PatientDemographics)
        return;
    const TProgramOptions *options = RegisteredProgramOptions();
    // Without registered options the user name is passed as an empty string. A cancelled dialog
    // returns here, so the other records are left alone.
    if (!MainFormDialogs().PatientDemographics(*FCurrentRecord, options ? options->UserName : QString()))
        return;
    EnforcePatientDetailsConsistencyInOpenInternetFiles();
}

// After the patient's details were edited in one record, copies them to the other open server
// records of the same patient, so that they do not show different details for one person.
void TMainForm::EnforcePatientDetailsConsistencyInOpenInternetFiles()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    if (!server || !FCurrentRecord || !FCurrentRecord->Locked()->Demographic()->InInternetDatabase())
        return;
    // The notifier keeps its own patient consistent.
    const int patient = FCurrentRecord->InternetPatientID();
    if (patient == PatientChangeNotifier().InternetPatientId())
        return;
    // The current record is itself in this list and matches its own patient, so
    // CopyPersonalDetails is also called with the same record as source and target. It has to
    // accept that.
    for (TSpirometryRecordContainer *record : FController.AllRecords())
        if (record->Locked()->Demographic()->InInternetDatabase() && record->InternetPatientID() == patient)
            server->CopyPersonalDetails(*FCurrentRecord, *record);
}

void TMainForm::actnOptionsExecute()
{
    // The children are refreshed only if the dialog reports acceptance, since the options can
    // change what they show.
    if (MainFormDialogs().Options && MainFormDialogs().Options())
        RefreshChildren();
}

void TMainForm::actnViewClinicalAuditDataExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    if (!server)
        return;
    const int id = GetActiveChildInternetPatientId();
    // An id of -1 means that the active child names no server patient; the patient held by the
    // notifier is used then. With an id of 12 the data of patient 12 is shown.
    server->ShowAuditPatientData(id == -1 ? PatientChangeNotifier().InternetPatientId() : id);
}

void TMainForm::actnMaxSpaceExecute()
{
    // Qt switches the check mark before it sends triggered, so this is already the new state, not
    // the old one.
    const bool on = actnMaxSpace->isChecked();
    // Hides the panel that holds the foot rather than the foot alone, so that the panel's own
    // space is freed too.
    Foot->parentWidget()->setVisible(!on);
    if (on) {
        showFullScreen();
        if (QMdiSubWindow *child = ActiveChild())
            child->showMaximized();
    } else {
        showNormal();
    }
    // All children are told, not just the active one, so that changing to another window keeps the
    // same layout. Windows opened later are dealt with in ShowRecordWindowAction.
    for (QMdiSubWindow *child : mdiArea->subWindowList())
        if (auto *window = qobject_cast<TJarnMDIChild *>(child))
            window->MaximiseUsableArea(on);
}

void TMainForm::actnSetEventsExecute()
{
    if (!FCurrentRecord)
        return;
    TPatients &patients = FPatients;
    // The steps of the job are handed over as separate functions, and the controller's DoOne or
    // DoMany decides when each runs. Both roads below share these; only the opening step differs
    // between one record and many.
    const TFinishFn vclEnd = [&patients] { patients.VCLEndSetEvents(); };
    const TFinishFn finish = [&patients] { patients.FinaliseSetEvents(); };
    const TStartFn start = [&patients] { patients.InitialiseSetEvents(); };
    const TProcessManyPatients handler = [&patients](TSpirometryRecordContainer &record,
                                                     const TVclProcOfObject &proc) {
        return patients.SetEvents(record, proc);
    };
    TProcessMessageInPopup popup;
    // Outside research mode only the current record is treated, without a choice of files.
    if (!ResearchMode()) {
        FController.DoOne(
            *FCurrentRecord, popup, vclEnd, finish,
            [&patients](TSpirometryRecordContainer &record) { return patients.VCLStartSetEventsOne(record); },
            start, handler);
        return;
    }
    // In research mode the user first picks among the open files; if ShowModal is not accepted, no
    // events are added.
    if (FController.ShowModal(QStringLiteral("Please select files to add events to"),
                              QStringLiteral("Add events to these files"),
                              QStringLiteral("Don't add events to these files"), popup))
        FController.DoMany(
            popup, vclEnd, finish, start, [&patients] { return patients.VCLStartSetEventsMany(); }, handler);
}

void TMainForm::actnFixLostInternetRecordExecute()
{
    if (!FCurrentRecord)
        return;
    // Cancel is the default button, so pressing Enter by habit changes nothing.
    if (ApplicationMessageBox(QStringLiteral("Are you sure?"), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    {
        // The block ends the bracket before the message is shown: the windows hear of both ids as
        // one change and are up to date while "Done" is on the screen.
        const TUpdateBracket updates(*FCurrentRecord->Editable());
        TDemographic &demographic = *FCurrentRecord->Editable()->Demographic();
        // An id of -1 means none; actnNewInternetRecordExecute likewise takes 0 and above as a
        // real record id. The mark that the record is in the internet database is left as it is.
        demographic.setInternetRecordID(-1);
        demographic.setInternetPatientID(-1);
    }
    ShowMessage(QStringLiteral("Done"));
}

void TMainForm::actnExportPatientDetailsExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    if (!server)
        return;
    // Each check tells its own problems.
    TProcessMessageInPopup canOpen;
    if (!server->CanOpenPersonalDetailsFile(canOpen))
        return;
    // The second check has a message object of its own and runs only after the first has passed.
    TProcessMessageInPopup exists;
    if (server->PersonalDetailsFileExists(exists))
        server->ExportPatientDetails();
}

void TMainForm::actnImportPatientDetailsExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    TProcessMessageInPopup popup;
    // The tests stop at the first that fails, so the file's existence is asked about only when it
    // could be opened, and the import starts only after both.
    if (server && server->CanOpenPersonalDetailsFile(popup) && server->PersonalDetailsFileExists(popup))
        server->ImportPatientDetails();
}

void TMainForm::actnRemovePatientsAndRecordsExecute()
{
    ITelvoServerRoads *server = TelvoServerRoads();
    TProcessMessageInPopup popup;
    // Deleting needs an existing personal details file; without a server the check is not reached.
    if (server && server->PersonalDetailsFileExists(popup))
        server->DeletePatientsAndRecords();
}

// Divides the area evenly among the visible windows in the order they were created. Hidden and
// minimised ones keep their place and get no share.
void TMainForm::TileChildren(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> tiled;
    for (QMdiSubWindow *child : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (child->isVisible() && !child->isMinimized())
            tiled << child;
    if (tiled.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int n = int(tiled.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *child = tiled[i];
        // A maximised window has to go back to its normal state first, or it would not take up the
        // geometry set below.
        if (child->isMaximized())
            child->showNormal();
        // Side by side for vertical tiling, one above the other for horizontal.
        if (orientation == Qt::Vertical) {
            // Each right edge is computed as the next window's left edge, so rounding leaves no
            // gap. With a width of 1000 and three windows the left edges are 0, 333 and 666, and
            // the widths 333, 333 and 334.
            const int left = area.width() * i / n;
            child->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        } else {
            // The same sum for rows: a height of 500 and three windows give tops at 0, 166 and
            // 333, and heights of 166, 167 and 167.
            const int top = area.height() * i / n;
            child->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        }
    }
}

void TMainForm::actnMinimiseAllExecute()
{
    // The list is a copy, so the change of active window that minimising brings does not disturb
    // the walk. It runs backwards, and the window created first is minimised last.
    const QList<QMdiSubWindow *> children = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        (*child)->showMinimized();
}

void TMainForm::actnArrangeIconsExecute()
{
    // The minimised windows in a row along the foot of the area, from the left.
    const QRect area = mdiArea->viewport()->rect();
    int left = 0;
    // QRect::bottom() is the last row inside the area, one less than the height here. For an area
    // 600 high it is 599, and adding 1 gives 600, the edge that the windows stand on.
    int bottom = area.bottom() + 1;
    for (QMdiSubWindow *child : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        // Starts a new row above when the window would pass the right edge. In an area 500 wide
        // and 600 high, windows of 200 by 30 stand at left 0 and 200; the third would end at 600,
        // so it goes to left 0 with its top at 540. The test left > 0 keeps a window wider than
        // the area from leaving an empty row.
        if (left > 0 && left + size.width() > area.width()) {
            left = 0;
            bottom -= size.height();
        }
        child->move(left, bottom - size.height());
        left += size.width();
    }
}

void TMainForm::actnMaximiseAllScreensExecute()
{
    // A Wayland program cannot place its own window.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The virtual geometry covers all screens of the desktop together, and its origin can be
    // negative when a screen lies to the left of or above the primary one.
    const QRect desktop = screen->virtualGeometry();
    // The window leaves its maximised or full screen state first, because in those states the
    // window system sets its size.
    showNormal();
    setGeometry(desktop);
}

// Steps back through the open records and wraps round. With four records, index 2 goes to 1 and
// index 0 to 3; an index of -1, when none is current, also goes to the last.
void TMainForm::actnPreviousRecordExecute()
{
    const int count = getNumRecords();
    if (count < 2)
        return;
    const int index = getCurrentRecordIndex();
    setCurrentRecord(index <= 0 ? count - 1 : index - 1);
}

// Steps forward and wraps round. With four records, index 1 goes to 2 and index 3 to 0; a negative
// index starts at the first record.
void TMainForm::actnNextRecordExecute()
{
    const int count = getNumRecords();
    if (count < 2)
        return;
    const int index = getCurrentRecordIndex();
    setCurrentRecord(index < 0 || index >= count - 1 ? 0 : index + 1);
}

// Opens a page of the web site named in the options; without registered options there is no
// address to open and nothing happens.
void TMainForm::OpenWebPage(const QString &page)
{
    const TProgramOptions *options = RegisteredProgramOptions();
    if (!options)
        return;
    QString site = options->TelvoWebSiteURL();
    // The page brings its own leading slash, so one at the end of the site is removed: a site
    // ending in "/" joined with "/telvo.aspx" would otherwise contain "//". For the home page the
    // address is used just as the options give it.
    if (!page.isEmpty() && site.endsWith(QLatin1Char('/')))
        site.chop(1);
    OpenHelpAddress(site + page);
}
