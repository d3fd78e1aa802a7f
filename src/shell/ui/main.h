#pragma once
// The program's one main window. It keeps one of the open records current and every record window on
// it, shows the current record in its record panel, the state of the interpretation in force in its
// status bar, its hint line and four wait bars at its foot, and asks before unsaved records are lost
// when it closes. Its actions are dispatched through one handler that hands any exception to the
// crash handler.
//
// The controller owns the records: the window keeps a pointer to the current one, dropped when the
// record leaves the controller's lists or says that it closes. Child windows belong to the MDI area.

#include "record/uobjects_record.h"
#include "shell/ui/main_actions.h"
#include "shell/ui/ucontroller_picker.h"
#include "shell/ui/ujarnmdiframe.h"
#include "shell/ui/windowregistry.h"

#include "foundation/mainformservices.h"
#include "foundation/ui/ujarnform.h"

#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolBar;
class TFileController;
struct TMessageTreeNode;
class TMainFormFoot;
class TMRUFileList;
class TMRUFileListMenu;
class TOpenRecordList;
class TPatients;
class TProgramInformation;
class TRecordBridge;
class TRecordPanel;
class TfCurrentSerialSpirometryRecordMDI;
class Tfrecordlist;

// The program's icon, which its windows and dialogs show.
QIcon TelvoProgramIcon();

class TMainForm : public TJarnMDIFrame, public IMainForm, public IOpenRecordsClient, public TMainFormActions
{
    Q_OBJECT

public:
    // The controller, the open-record set and the store outlive the window.
    TMainForm(TFileController &controller, TPatients &patients, TProgramInformation &store,
              QWidget *parent = nullptr);
    // Writes the recent-files list.
    ~TMainForm() override;

    // What the core asks of the main window.
    void SetHint(const QString &text) override;
    void ClearHint(const QString &text) override;
    IWaitBar *getSingleWaitBar() override;
    void SetEnabled(bool enabled) override;

    // Becomes the controller's client, which tells it of the open records at once.
    void RegisterWithFileController();
    // File names given on the command line are not opened.
    void OpenCommandLineFiles(const QStringList &) {}

    TSpirometryRecordContainer *GetCurrentRecord() const { return FCurrentRecord; }
    bool IsCurrentRecord() const { return FCurrentRecord != nullptr; }
    int getNumRecords() const;
    TSpirometryRecordContainer *GetRecord(int index) const;
    // The first open record whose file name, without folder and extension, is the stub exactly.
    TSpirometryRecordContainer *GetRecord(const QString &fileStub) const;
    // -1 without a current record.
    int getCurrentRecordIndex() const;
    void setCurrentRecord(int index);
    // Makes the record current and every record window show it.
    void setCurrentRecord(TSpirometryRecordContainer *record);
    // After the open records changed: a current record that is no longer open gives its place to the
    // record at the remembered index (or the last one).
    void CheckCurrentRecord();
    // Every child window draws itself again.
    void RefreshChildren();
    bool AnyEditableRecords() const;
    // The server patient of the active window, else of the current record; -1 for none.
    int GetActiveChildInternetPatientId() const;
    // A comment or an opinion for the active record window's record, or the current record, through the
    // comment dialogs when they are there.
    void AddComment();
    void AddOpinion();
    // After the patient demographics changed: the current server record's personal details go to every
    // open server record of the same patient.
    void EnforcePatientDetailsConsistencyInOpenInternetFiles();
    int UsableClientHeight() const override;
    void ShowHelp() override;

    // The print dialog on the program's one printer, which every print, preview and page set-up of the
    // child windows share; made on first use. Without a printer (Qt makes none, or it is not valid) the
    // user is told and the answer is nullptr; the next call tries again. A printer to a PDF file is
    // always there, also without a print system. Each print opens a dialog of its own on the printer (see
    // PrintThroughDialog); this one answers whether there is a printer and which.
    QPrintDialog *GetPrintDialog();
    // How the printer is made: a high-resolution QPrinter unless replaced (a maker may answer nullptr).
    using TPrinterMaker = std::function<std::unique_ptr<QPrinter>()>;
    void setPrinterMaker(TPrinterMaker maker) { FPrinterMaker = std::move(maker); }

    // Opens the files into the target list and reports how many records were loaded; the first record
    // opened becomes current and its report window opens.
    void OpenFiles(const QStringList &fileNames, TOpenRecordList &target, const QList<int> *eprRecordIds,
                   const TTelvoLoadingOptions &options);
    void DstOpenFiles(const QStringList &fileNames);
    void OpenFile(const QString &fileName);
    // Takes a record just made into the records in use, makes it current and shows it in the data
    // sheet, editable, at the date.
    void OpenNewRecord(std::unique_ptr<TSpirometryRecordContainer> record, TDateTime date);
    // The window of the command: the one open, brought to the front, or a new one on the current record.
    // nullptr without an open record or a registered window, and for a window over all the open records.
    TfCurrentSerialSpirometryRecordMDI *ShowRecordWindow(TRecordWindowCommand command);
    TfCurrentSerialSpirometryRecordMDI *ShowDataSheet()
    {
        return ShowRecordWindow(TRecordWindowCommand::DataSheet);
    }
    // Puts what is being typed in the child windows into their records.
    void CommitPendingEdits();
    // Asks before changed records are lost, saves them when told to, and closes every record: false
    // keeps everything open.
    bool QuerySaveAndCloseAll();
    // The actions' states and the status bar follow in the next turn of the event loop.
    void ScheduleActionUpdate();
    void UpdateActions();

    // Runs an action's work; an exception goes to the crash handler.
    void Dispatch(QAction *action, const std::function<void()> &work);

    // Whether the action's rule puts it on its menu or the tool bar, as of the last update.
    bool IsShown(const QAction *action) const;
    // The window's side-by-side (vertical) and stacked (horizontal) tiling of the child windows.
    void TileChildren(Qt::Orientation orientation);

    QMenu *FileMenu;
    QMenu *ReopenMenu;
    QMenu *EditMenu;
    QMenu *ViewMenu;
    QMenu *ToolsMenu;
    QMenu *WindowMenu;
    QMenu *HelpMenu;
    QToolBar *tbMain;
    TRecordPanel *pcurrentrecord;
    TRecordPanel *pCurrentPatient;
    TMainFormFoot *Foot;
    QLabel *pf1forhelp;
    QLabel *pReading;
    QLabel *pInterpretation;
    QTimer *taftershow;
    TMRUFileList *MRUlist() const { return FMRUList.get(); }
    // The recent files on the File menu; change the list's counts through it, so that the menu follows.
    TMRUFileListMenu *MRUMenu() const { return FMRUMenu; }
    // The pop-up of records while it shows.
    Tfrecordlist *RecordPopup() const { return FRecordPopup.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    // A shortcut's action is judged afresh as its key is pressed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenRecordsChanged() override;
    void OneRecordChanged(TSpirometryRecordContainer *record) override;
    void CurrentRecordChanged();
    void RefreshRecordPanel();
    // While a server-patient window is active the strip names the notifier's patient, else the record.
    void FollowActivePatientWindow();
    void StartPatientChanges();
    void StopPatientChanges();
    void InternetPatientChanged(int internetPatientId);
    void UpdateStatusBar();
    void FollowCurrentRecord();
    void aftershow();
    // The number of records loaded in the hint line, or the messages of a failure in their dialog; then
    // the clients hear of the records and the window comes forward.
    void ReportLoading(bool loaded, int n, const TMessageTreeNode &nodes);
    // An action's place and rules.
    struct TActionRule
    {
        QAction *Action;
        QMenu *TMainForm::*Menu;
        bool ToolBar;
        bool SeparatorBefore;
        std::function<bool()> Shown;
        std::function<bool()> Enabled;
        bool IsShown = false;
    };
    void CreateActions();
    void CreateMenus();
    void CreateBars();
    QAction *MakeAction(QAction *TMainFormActions::*field, const char *name, const QString &caption,
                        const QList<QKeySequence> &shortcuts, TActionRule rule, std::function<void()> work);
    void UpdateAction(TActionRule &rule);
    void FillMenu(QMenu *TMainForm::*menu);
    void FillToolBar();
    void BuildWindowMenu();
    // The window of the command on the current record, maximised in full-screen mode.
    void ShowRecordWindowAction(TRecordWindowCommand command);
    void RunMainCommand(TMainCommand command);
    bool RecordWindowRegistered(TRecordWindowCommand command) const;
    bool LoggedOn() const;
    // New and Open wait for the log-on to a server: their tooltips and the hint line say why and what to
    // do; once logged on, or in local mode, the words go.
    void ExplainLogOnNeeded();
    // The current record or the active child's record, editable.
    bool CurrentEditable() const;
    // Whether a child window holds a value being typed for the record (for any record when null), not yet
    // put into it.
    bool Typing(const TSpirometryRecordContainer *record) const;

    void actnNewInternetRecordExecute();
    void actnopeninternetExecute();
    void actnCloseExecute();
    void actnCloseAllExecute();
    void SaveFile();
    void actnSaveAllExecute();
    void actninternetloginExecute();
    void actnExitExecute();
    void actnNewDataSheetExecute();
    void actnPreviousExecute();
    void actnNextExecute();
    void actnChoosepatientExecute();
    void actnHelpExecute();
    void actnSaveToInternetExecute();
    void actnsavealltointernetExecute();
    void actnChooseInterpretationExecute();
    bool actnChooseInterpretationEnabled() const;
    void actnHeaderDataExecute();
    void actnOptionsExecute();
    void actnViewClinicalAuditDataExecute();
    void actnMaxSpaceExecute();
    void actnSetEventsExecute();
    void actnFixLostInternetRecordExecute();
    void actnExportPatientDetailsExecute();
    void actnImportPatientDetailsExecute();
    void actnRemovePatientsAndRecordsExecute();
    void actnMinimiseAllExecute();
    void actnArrangeIconsExecute();
    void actnMaximiseAllScreensExecute();
    void actnPreviousRecordExecute();
    void actnNextRecordExecute();
    void OpenWebPage(const QString &page);

    TFileController &FController;
    TPatients &FPatients;
    TSpirometryRecordContainer *FCurrentRecord = nullptr;
    TRecordBridge *FCurrentBridge = nullptr;
    int FLastRecordIndex = 0;
    bool FRegistered = false;
    // Registered with the patient-change notifier.
    bool FGettingInternetPatientChanges = false;
    std::unique_ptr<TMRUFileList> FMRUList;
    TMRUFileListMenu *FMRUMenu;
    QTimer FActionUpdate;
    std::vector<TActionRule> FActionRules;
    QList<QAction *> FToolBarShown;
    // The status strip's height before full-screen mode took it away.
    int StatusBarDH = 0;
    TCachedForm<Tfrecordlist> FRecordPopup;
    TRecordPickerDialog FPicker;
    bool FPopupJustClosed = false;
    TPrinterMaker FPrinterMaker;
    std::unique_ptr<QPrinter> FPrinter;
    // Goes before the printer it works on.
    std::unique_ptr<QPrintDialog> FPrintDialog;
};
