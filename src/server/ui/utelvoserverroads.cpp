/*
 * Carries menu-level requests about the record server to the dialogs and functions that do the
 * work, adding little of its own. The options, controller, save road and frame are borrowed, and
 * the options are handed on or asked for the file name at each call, so nothing is cached here.
 * Real decisions are made only when patient details are copied between records and when an audit
 * window is chosen or reused.
 */
#include "server/ui/utelvoserverroads.h"

#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "server/ui/uencryptdetails.h"
#include "server/ui/ufanonymouspatientdetails.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufopeninternetprogress.h"
#include "server/ui/ufrestorepersonaldetails.h"
#include "server/ui/ufsavelocalbackupstointernet.h"
#include "server/ui/ufzozovareportpatient.h"
#include "server/ui/ufzozovareportuser.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ui/ujarnmdiframe.h"

#include <QMdiArea>

bool TTelvoServerRoads::Offers(TServerRoad road) const
{
    return road == TServerRoad::Records || road == TServerRoad::LocalBackups ||
           road == TServerRoad::PatientDetails || road == TServerRoad::Audit;
}

bool TTelvoServerRoads::CanOpenPersonalDetailsFile(IProcessUserMessage &sink)
{
    // The leading :: is needed here and below: inside the class the member's name hides the free
    // function of the same name.
    return ::CanOpenPersonalDetailsFile(FOptions.InternetPersonalDetailsFilename(), sink);
}

bool TTelvoServerRoads::PersonalDetailsFileExists(IProcessUserMessage &sink)
{
    return ::PersonalDetailsFileExists(FOptions.InternetPersonalDetailsFilename(), sink);
}

bool TTelvoServerRoads::ConfirmCreatePersonalDetailsFile()
{
    return ::ConfirmCreatePersonalDetailsFile(FOptions.InternetPersonalDetailsFilename());
}

QList<int> TTelvoServerRoads::OpenRecords()
{
    return OpenRecordsFromTelvoServer(FController);
}

TDateTime TTelvoServerRoads::NewRecordStartDate() const
{
    // The save road sets this once the wizard is accepted for a new record, before anything is
    // sent, so a save that then fails or is cancelled still leaves its date here. It is 0 until
    // then.
    return FSaveRoad.NewRecordStartDate();
}

void TTelvoServerRoads::SaveLocalBackups()
{
    ShowSaveLocalBackups(FOptions);
}

void TTelvoServerRoads::CopyPersonalDetails(const TSpirometryRecordContainer &from,
                                            TSpirometryRecordContainer &to)
{
    // A read-only record keeps what it has.
    if (to.Locked()->IsReadOnly())
        return;
    // A temporary object carries the details across, so the source needs only its read access and
    // the target alone is opened for editing.
    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(*from.Locked());
    details.writePatientToSpirometryRecord(*to.Editable());
}

void TTelvoServerRoads::ShowAuditPatientData(int internetPatientId)
{
    const auto *patientWindow =
        FFrame ? dynamic_cast<const IInternetPatientWindow *>(FFrame->ActiveChild()) : nullptr;
    // A record without a server patient has the id -1, so -1 goes to the chooser even if the
    // active window reports -1 too. With no frame, no active child or a window of another kind,
    // patientWindow is null and the chooser opens as well.
    if (internetPatientId != -1 && patientWindow && patientWindow->InternetPatientId() == internetPatientId)
        Tfanonymouspatientdetails::ShowForPatient(internetPatientId);
    else
        ShowChoosePatientAnonymousDetails(internetPatientId);
}

namespace {

// Keeps at most one window of each report type per frame when opened this way. Window must itself
// derive from QMdiSubWindow: the search casts the subwindow, not the widget inside it, so a plain
// widget would never be found again and each call would add another.
template <class Window> void ShowAuditWindow(TJarnMDIFrame *frame)
{
    if (!frame)
        return;
    for (QMdiSubWindow *child : frame->MDIArea()->subWindowList()) {
        if (qobject_cast<Window *>(child)) {
            frame->ShowChild(child);
            return;
        }
    }
    auto *window = new Window;
    // The MDI area becomes the window's parent and so its owner. Adding does not show it, hence
    // the explicit show before it is made active.
    frame->MDIArea()->addSubWindow(window);
    window->show();
    frame->MDIArea()->setActiveSubWindow(window);
}

} // namespace

void TTelvoServerRoads::ShowAuditPatientReport()
{
    ShowAuditWindow<TfZozovaReportPatient>(FFrame);
}

void TTelvoServerRoads::ShowAuditCentreReport()
{
    ShowAuditWindow<TfZozovaReportUser>(FFrame);
}

void TTelvoServerRoads::BackupPersonalDetails()
{
    ::BackupPersonalDetails(FOptions);
}

void TTelvoServerRoads::RestorePersonalDetails()
{
    ShowRestorePersonalDetails(FOptions);
}

void TTelvoServerRoads::ImportPatientDetails()
{
    ShowImportPatientDetails(FOptions);
}

void TTelvoServerRoads::ExportPatientDetails()
{
    ShowExportPatientDetails(FOptions);
}

void TTelvoServerRoads::ExportPatientDetailsOfOpenRecords()
{
    ShowExportPatientDetailsOpenRecords(FOptions, FController);
}

void TTelvoServerRoads::DeletePatientsAndRecords()
{
    ShowDeleteInternetPatientsAndRecords(FOptions);
}
