/*
 * Gathers the main window's commands as bare pointers in one struct, so that code holding the
 * struct reaches a command by member name. The struct neither creates nor deletes an action, and a
 * copy of it leads to the same actions. Each pointer is null until the code that builds the
 * actions fills it, so that has to happen before a command is used. The groups are marked by
 * comments alone; nothing in the struct ties a member to a menu.
 */
#pragma once
// The main window's commands: one QAction each, owned by the main window and added to it, so that its
// shortcut works whenever it is enabled, also while it is on no menu. Whether an action is shown only
// decides whether it is on a menu or the tool bar; its enabled state follows its rule.

class QAction;

// All members have the same type, so a brace list that gives values by position would still
// compile after a member is inserted or moved, with the later values landing on the wrong actions.
// Assign by name instead.
struct TMainFormActions
{
    // File
    QAction *actnNew = nullptr;
    QAction *actnNewEPR = nullptr;
    QAction *actnNewInternetRecord = nullptr;
    QAction *actnOpen = nullptr;
    // This name, like actnsavealltointernet, actninternetlogin and actnsaveastdf, is in small
    // letters throughout, and C++ tells letter case apart.
    QAction *actnopeninternet = nullptr;
    QAction *actnOpenAnyFromInternet = nullptr;
    QAction *actnOpenEPR = nullptr;
    QAction *actnClose = nullptr;
    QAction *actnCloseAll = nullptr;
    QAction *actnEPR = nullptr;
    QAction *actnSave = nullptr;
    QAction *actnSaveAs = nullptr;
    QAction *actnSaveNewEPR = nullptr;
    QAction *actnSaveAll = nullptr;
    QAction *actnSaveTelvo2 = nullptr;
    QAction *actnSaveToInternet = nullptr;
    QAction *actnsavealltointernet = nullptr;
    QAction *actnSaveToDifferentInternetPatient = nullptr;
    QAction *actninternetlogin = nullptr;
    QAction *actnPrintSetup = nullptr;
    QAction *actnPrintPreview = nullptr;
    QAction *actnPrint = nullptr;
    QAction *actnExit = nullptr;
    // Edit
    QAction *EditCut1 = nullptr;
    // The cut, copy, paste and delete members, and Action1 further down, lack the actn prefix, so
    // a search for that prefix misses them.
    QAction *EditCopy1 = nullptr;
    QAction *EditPaste1 = nullptr;
    QAction *EditDelete1 = nullptr;
    QAction *actnChooseInterpretation = nullptr;
    QAction *actnAddComment = nullptr;
    QAction *actnAddOpinion = nullptr;
    QAction *actnSupplementalInfo = nullptr;
    QAction *actnOptions = nullptr;
    // View
    QAction *actnHeaderData = nullptr;
    QAction *actnNewDataSheet = nullptr;
    QAction *actnReport = nullptr;
    QAction *actnCombinedReport = nullptr;
    QAction *actnViewClinicalAuditData = nullptr;
    QAction *actnPatientZozovaReport = nullptr;
    QAction *actnUserZozovaReport = nullptr;
    QAction *actnDailyPef = nullptr;
    QAction *actnInterpretationInfo = nullptr;
    QAction *actnSerialPlot = nullptr;
    QAction *actnViewComments = nullptr;
    QAction *actnViewOpinions = nullptr;
    QAction *actnAverageWorkplace = nullptr;
    QAction *actnMaxSpace = nullptr;
    // Tools
    QAction *actnBackupPersonalDetails = nullptr;
    QAction *actnRestorePersonalDetailsFile = nullptr;
    QAction *actnSaveLocalBackups = nullptr;
    QAction *actnSetEvents = nullptr;
    QAction *actnManyRecordEntry = nullptr;
    QAction *actnInterpretAll = nullptr;
    QAction *actnAnonymise = nullptr;
    QAction *actnListDemographics = nullptr;
    QAction *actnImportSuppInfo = nullptr;
    QAction *actnTidyStartEnd = nullptr;
    // Differs from the next member only by the closing 2; mixing up the two compiles without a
    // complaint.
    QAction *actnListBlowDataSequential2 = nullptr;
    QAction *actnListBlowDataSequential = nullptr;
    QAction *actnListBlowDataTabulated = nullptr;
    // A separate member from actn2110v1, which stands in the last group; setting one leaves the
    // other as it was.
    QAction *actn2110v2 = nullptr;
    QAction *actnRunTestScript = nullptr;
    QAction *actnPrePostShift = nullptr;
    QAction *actnTamsaResearch = nullptr;
    QAction *actnTestOpenAndSaveAnonymousDetails = nullptr;
    QAction *actnTestOpenAndSaveInternetRecords = nullptr;
    QAction *actnLoadTestInternetDatabase = nullptr;
    QAction *actnSaveTelvo2BetaFiles = nullptr;
    QAction *actnFixLostInternetRecord = nullptr;
    QAction *actnExportPatientDetails = nullptr;
    QAction *actnExportPatientDetailsOpenRecords = nullptr;
    QAction *actnImportPatientDetails = nullptr;
    QAction *actnRemovePatientsAndRecords = nullptr;
    QAction *actnShutdownTelvoServer = nullptr;
    QAction *actnTelvoServerConnectionChecker = nullptr;
    QAction *actnQueryServerAlive = nullptr;
    // Window
    QAction *actnCascade = nullptr;
    QAction *actnTileVertical = nullptr;
    QAction *actnTileHorizontal = nullptr;
    QAction *actnMinimiseAll = nullptr;
    QAction *actnArrangeIcons = nullptr;
    QAction *actnPrevious = nullptr;
    QAction *actnNext = nullptr;
    // Separate from actnMinimiseAll above and actnMinimiseApp below, as actnMaximise is from
    // actnMaximiseApp.
    QAction *actnMinimise = nullptr;
    QAction *actnRestore = nullptr;
    QAction *actnMaximise = nullptr;
    QAction *actnCloseWindow = nullptr;
    QAction *actnMinimiseApp = nullptr;
    QAction *actnMaximiseApp = nullptr;
    QAction *actnMaximiseAllScreens = nullptr;
    // Help
    QAction *actnHelp = nullptr;
    QAction *actnHelpAbout = nullptr;
    QAction *actnWebsiteHome = nullptr;
    QAction *actnWebsiteTelvo = nullptr;
    QAction *actnWebsiteOA = nullptr;
    // The tool bar alone
    QAction *actnPreviousRecord = nullptr;
    // Not to be confused with actnNext in the Window group.
    QAction *actnNextRecord = nullptr;
    // On no bar
    QAction *actnAddDatabase = nullptr;
    // An enabled action of this group still answers to its shortcut, so its absence from the bars
    // does not show that it can be removed.
    QAction *actnUpdateDatabase = nullptr;
    QAction *actn2110v1 = nullptr;
    QAction *actnInfectionTest = nullptr;
    QAction *actnResearchSpreadsheet = nullptr;
    QAction *Action1 = nullptr;
    QAction *actnsaveastdf = nullptr;
    QAction *actnChoosepatient = nullptr;
    QAction *actnImportAsma1 = nullptr;
    QAction *actnCreateExceptionToTestEurekaLog = nullptr;
    QAction *actnCustomDebug = nullptr;
};
