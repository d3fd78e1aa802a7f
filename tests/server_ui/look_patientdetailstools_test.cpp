// Pictures of the patient-details tools for people to look at, in look/ beside the test executable.
// Nothing here is compared.

#include "foundation/dates.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "server/ui/uencryptdetails.h"
#include "server/ui/ufchooseinternetpatient.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufrestorepersonaldetails.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Draws the patient-details dialogs filled with made-up patients and saves each one as a PNG. The
// fixture writes a patient-details file into the test's config folder and plugs in program options
// that name it. The test then builds one dialog after another, points it at that file or fills it
// by hand, and passes it to Picture, which puts the image in the folder this function creates on
// demand. Only the restore dialog is grabbed directly, because it must not be shown.
QString ToolsLookFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/look/");
    QDir().mkpath(folder);
    return folder;
}

// The name comes without folder or extension. A caller that must change the window after it is
// shown calls show() itself first; the show() here then finds it visible and changes nothing.
void Picture(QWidget &window, const QString &name)
{
    window.show();
    // Runs the event loop for 50 ms, so that pending layout and paint events are handled before
    // the grab.
    QTest::qWait(50);
    window.grab().save(ToolsLookFolder() + name + QStringLiteral(".png"));
    window.hide();
}

class TLookAtToolsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        // Must come before the save below, which asks Options for the path.
        Options->setInternetPersonalDetailsFilename(ConfigFolder() +
                                                    QStringLiteral("/telvopatientdetails.tpd"));
        // Plugs in a bare pointer: the fixture keeps ownership, so TearDown has to unplug it.
        ProgramOptionsPoint.Plug(Options.get());
        const QStringList names{"Lee", "Shaw", "Adams", "Okafor"};
        TInternetPersonalDetailsList list;
        for (int p = 0; p < names.size(); ++p)
            for (int r = 0; r < 2; ++r) {
                auto details = std::make_unique<TInternetPersonalDetails>();
                details->InternetPatientId = 901 + p;
                // Gives eight different ids, 1301 to 1308: Shaw (p = 1) is patient 902 with
                // records 1303 and 1304.
                details->InternetRecordId = 1301 + 2 * p + r;
                details->PatientId = QStringLiteral("H%1").arg(4410 + p);
                details->FirstName = QStringLiteral("Anna");
                details->FamilyName = names[p];
                details->DOB = EncodeDate(1960 + 5 * p, 3, 4);
                // A patient's two records do not overlap: the first runs from 4 to 31 March 2024,
                // the second from 8 April to 5 May.
                details->StartDate = EncodeDate(2024, 3, 4) + 35 * r;
                details->EndDate = details->StartDate + 27;
                list.Add(std::move(details));
            }
        TRecordingSink sink;
        SavePersonalDetailsListToFile(list, Options->InternetPersonalDetailsFilename(), sink, QString(),
                                      QString(), QString(), QString());
    }
    void TearDown() override
    {
        // Unplugged while Options still exists, so that the plug point never holds a pointer to
        // destroyed options.
        ProgramOptionsPoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }

    // Declared before Options, which is built on it, and so destroyed after it.
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
};

} // namespace

TEST_F(TLookAtToolsTest, LookAtThePatientDetailsTools)
{
    {
        const auto dialog = TJarnForm::CreateForm<Tfchooseinternetpatient>();
        // The patient named Shaw in the file from SetUp.
        dialog->FInternetPatientId = 902;
        Picture(*dialog, QStringLiteral("choose-patient"));
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfencryptdetails>();
        dialog->edtDescription->setText(QStringLiteral("Clinic laptop, March"));
        dialog->show();
        // Filled in after the first show, so nothing that showing does to the field can come after
        // it.
        dialog->edtPassphrase->setText(QStringLiteral("Secret 42"));
        Picture(*dialog, QStringLiteral("encryption-details"));
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfrestorepersonaldetails>();
        // Listed by hand and drawn without showing, which would ask a server.
        new QTreeWidgetItem(dialog->lvbackups, {"19", "05/03/2019", "home"});
        // The tree given as parent appends the row and owns it.
        new QTreeWidgetItem(dialog->lvbackups, {"20", "12/11/2024", "Clinic laptop, March"});
        dialog->lvbackups->topLevelItem(1)->setSelected(true);
        dialog->bRestore->setEnabled(true);
        // grab() renders a hidden widget too, so Picture and its show() are not needed.
        dialog->grab().save(ToolsLookFolder() + QStringLiteral("restore.png"));
        dialog->lvbackups->clear();
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfimportpatientdetails>();
        dialog->setPersonalDetailsFile(Options->InternetPersonalDetailsFilename());
        dialog->edtpersonalfile->setText(Options->InternetPersonalDetailsFilename());
        Picture(*dialog, QStringLiteral("import-choose-file"));
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfexportpatientdetails>();
        dialog->setPersonalDetailsFile(Options->InternetPersonalDetailsFilename());
        dialog->show();
        QTest::qWait(20);
        // The row must exist by now, hence the show and the wait above: topLevelItem returns null
        // for a missing row.
        dialog->frRecords->lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dialog->edtpersonalfile->setText(ConfigFolder() + QStringLiteral("/for colleague.tpd"));
        Picture(*dialog, QStringLiteral("export"));
    }
    {
        TPatients patients;
        TFileController controller{patients};
        auto record = TRecordBuilder().Patient("Anna", "Lee", "H4410").Days(3).Build();
        // The ids set here match the file's first entry, Lee with H4410, so the open record and
        // the file agree.
        record->Editable()->Demographic()->setInInternetDatabase(true);
        record->Editable()->Demographic()->setInternetPatientID(901);
        record->Editable()->Demographic()->setInternetRecordID(1301);
        controller.AddRecord(std::move(record), {});
        const auto dialog = TJarnForm::CreateForm<TfExportPatientDetailsOpenRecords>();
        dialog->CollectRecords(controller);
        Picture(*dialog, QStringLiteral("export-open-records"));
        controller.CloseAllNoCloseQuery();
    }
    {
        const auto dialog = TJarnForm::CreateForm<Tfdeleteinternetpatientsandrecords>();
        dialog->setPersonalDetailsFile(Options->InternetPersonalDetailsFilename());
        dialog->show();
        QTest::qWait(20);
        dialog->frPatients->lv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        Picture(*dialog, QStringLiteral("delete"));
        const auto confirm = TJarnForm::CreateForm<Tfdeleteinternetpatientsandrecordsconfirm>();
        // The confirmation has lists of its own, filled from what is checked in the first dialog.
        // Both copies come before ShowCounts, so that the counts are taken with the lists filled.
        dialog->frPatients->copyCheckedPatients(*confirm->frPatients);
        dialog->frRecords->copyCheckedRecords(*confirm->frRecords);
        confirm->ShowCounts();
        Picture(*confirm, QStringLiteral("delete-confirm"));
    }
}
