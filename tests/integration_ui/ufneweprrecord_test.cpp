#include "integration/ui/ufneweprrecord.h"

#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/udmepr.h"
#include "record/uobjects_record.h"
#include "support/eprstandindatabase.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The stand-in with one received entry whose hospital names differ from the EPR's.
class NewEPRRecordDialog : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Epr.Config("rootpath", Epr.Root());
        Epr.Config("minversion", "2");
        Epr.Run(
            "insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, startdate, "
            "received, plotted) values (1, 'H1', 'Ann', 'Lee', '5\\', 'tdf1', '2024-03-04 00:00:00', 1, 0)");
        Epr.HospitalPatient("H1", "Anne", "Lee", "F");
        RegisterEPRDatabase(&Module);
        Options = std::make_unique<TProgramOptions>(Store);
        Options->setUseEPR(true);
        Options->setEPRConnectionString(Epr.ConnectionString());
        Options->setDemographicConnectionString(Epr.ConnectionString());
        TProcessUserMessagesStoreInMemory messages("EPR");
        Options->getEPROptionsFromDatabase(messages);
        RegisterProgramOptions(Options.get());
        RegisterEPRModule(&Module);
    }
    void TearDown() override
    {
        RegisterEPRModule(nullptr);
        RegisterProgramOptions(nullptr);
        RegisterEPRDatabase(nullptr);
        TSettingsFolderTest::TearDown();
    }

    TEPRStandInDatabase Epr;
    TdmEPR Module;
    TProgramInformation Store;
    std::unique_ptr<TProgramOptions> Options;
};

void SettleWizard()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

// From the entry to "Finished": the header is filled from the EPR, the name that differs from the hospital's
// must be ticked before the record is accepted, and the record is marked as the EPR's.
TEST_F(NewEPRRecordDialog, FromAnEntryToFinished)
{
    TSpirometryRecordContainer record;
    const TCachedForm<TfNewEPRRecord> dialog = TJarnForm::CreateForm<TfNewEPRRecord>();
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    WhenModal([&](QWidget *) {
        TfNewEPRRecord &d = *dialog;
        SettleWizard();
        EXPECT_EQ(d.wsNew->ActiveStep(), 0);
        ASSERT_EQ(d.lvPatients->topLevelItemCount(), 1);
        d.lvPatients->topLevelItem(0)->setSelected(true);
        EXPECT_EQ(d.edtFirstName->text(), "Ann");
        EXPECT_EQ(d.edtFamilyName->text(), "Lee");
        ASSERT_EQ(d.clbBigDealWarnings->count(), 1);
        EXPECT_TRUE(
            d.clbBigDealWarnings->item(0)->text().startsWith("Patient Name and PID do not match with HISS"));
        for (int step = 1; step <= 6; ++step) {
            SettleWizard();
            d.bnext->click();
            EXPECT_EQ(d.wsNew->ActiveStep(), step);
        }
        SettleWizard();
        ASSERT_TRUE(d.OKBtn->isEnabled());
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible()) << "held by the unticked warning";
        d.clbBigDealWarnings->item(0)->setCheckState(Qt::Checked);
        d.OKBtn->click();
    });
    EXPECT_EQ(dialog->ShowModal(record), QDialog::Accepted);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              "Please check the warnings and tick the boxes to indicate that you have done so.");
    EXPECT_EQ(dialog->Filename(), Epr.Root() + "5/tdf1.txf");
    EXPECT_EQ(dialog->EPRRecordID(), 1);
    EXPECT_EQ(dialog->StartDate(), EncodeDate(2024, 3, 4));
    EXPECT_TRUE(record.Locked()->Demographic()->InEPRDatabase());
    EXPECT_EQ(record.Locked()->Demographic()->FirstName(), "Ann");
    EXPECT_EQ(record.Locked()->Demographic()->ID(), "H1");
}

// "Save into EPR" refuses a record that is in the EPR already, before it shows.
TEST_F(NewEPRRecordDialog, ARecordInTheEPRIsRefused)
{
    TSpirometryRecordContainer record;
    record.Editable()->Demographic()->setInEPRDatabase(true);
    const TCachedForm<TfSaveAsNewEPRRecord> dialog = TJarnForm::CreateForm<TfSaveAsNewEPRRecord>();
    try {
        dialog->ShowModal(record);
        ADD_FAILURE() << "no error";
    } catch (const EEPR &error) {
        EXPECT_EQ(error.Message(), "This peak flow record is already in the EPR");
    }
    EXPECT_FALSE(dialog->isVisible());
}
