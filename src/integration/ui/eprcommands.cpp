#include "integration/ui/eprcommands.h"

#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "integration/ui/ufopenepr.h"
#include "record/uobjects_record.h"
#include "shell/ucontroller.h"
#include "shell/ui/main.h"

#include <functional>

namespace {

void ReportedEPRCommand(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &error) {
        ShowMessage(ExceptionMessage(error));
    }
}

} // namespace

void RunOpenFromEPR(TMainForm &window, TFileController &controller)
{
    ReportedEPRCommand([&window, &controller] {
        const TCachedForm<TfOpenEPRRecord> dialog = TJarnForm::CreateForm<TfOpenEPRRecord>();
        if (dialog->ShowModal() != QDialog::Accepted)
            return;
        const QList<int> ids = dialog->RecordIDs();
        window.OpenFiles(dialog->Filenames(), controller.DstList(), &ids, {loNoAddToMRU});
        for (int i = 0; i < window.getNumRecords(); ++i) {
            TSpirometryRecordContainer *record = window.GetRecord(i);
            if (ids.contains(record->Locked()->Demographic()->EPRRecordID())) {
                window.setCurrentRecord(record);
                window.ShowRecordWindow(TRecordWindowCommand::Report);
                return;
            }
        }
    });
}
