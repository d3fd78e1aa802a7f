#include "integration/ui/ufneweprrecord.h"

#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/jarnlistbox.h"
#include "foundation/ui/wizardstep.h"
#include "record/uobjects_record.h"
#include "shell/ui/typinglimitededit.h"
#include "support/recordbuilder.h"
#include "support_ui/eprstandintest.h"
#include "support_ui/windowtesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The stand-in with one received entry whose hospital names differ from the EPR's.
class NewEPRRecordDialog : public TEPRStandInTest
{
protected:
    void SetUp() override
    {
        TEPRStandInTest::SetUp();
        Epr.Run(
            "insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, startdate, "
            "received, plotted) values (1, 'H1', 'Ann', 'Lee', '5\\', 'tdf1', '2024-03-04 00:00:00', 1, 0)");
        Epr.HospitalPatient("H1", "Anne", "Lee", "F");
        RegisterEPRStandIn();
    }
};

void SettleWizard()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// A second received entry, H2, that the hospital system knows by the same names, with an earlier plotted
// record that gives it a height, a workplace and a job.
void SeedMatchingEntry(TEPRStandInDatabase &epr)
{
    epr.Names("tblMeters", {"EasyOne"});
    epr.Names("tblCompanies", {"Foundry"});
    epr.Names("tblJobsConstrain", {"Welder"});
    epr.Run(
        "insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, meter, received, "
        "plotted) values (2, 'H2', 'Bo', 'Ray', '5\\', 'tdf2', 1, 1, 0)");
    epr.Run("insert into tblMain (recordid, pid, firstname, surname, height, company, startdate, plotted) "
            "values (3, 'H2', 'Bo', 'Ray', 1.7, 1, '2023-01-02 00:00:00', 1)");
    epr.Run("insert into tblJobs (recordid, jobid, exposed) values (3, 1, 1)");
    epr.HospitalPatient("H2", "Bo", "Ray", "M", "WHITE", "1960-05-04");
}

void ChooseEntry(TfNewEPRRecord &dialog, const QString &pid)
{
    SettleWizard();
    const QList<QTreeWidgetItem *> rows = dialog.lvPatients->findItems(pid, Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    rows[0]->setSelected(true);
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
        // Shown on their own lines: the list breaks at line feeds, not at carriage returns.
        EXPECT_EQ(d.clbBigDealWarnings->item(0)->text(),
                  "Patient Name and PID do not match with HISS \n - HISS: Lee, Anne\n - Database: Lee, Ann");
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

// A start date typed on the patient's page is taken by Next and by Enter, and so by Finished; text that is
// no date stays in the box, and Finished takes the wizard back to it, says why under the box and puts the
// focus back in it.
TEST_F(NewEPRRecordDialog, ATypedStartDateIsTakenOrTheWizardSaysWhyNot)
{
    const struct
    {
        const char *Typed;
        const char *Finish; // "next" (a click) or "enter", then Finished
        TDateTime Date;     // the start date taken; 0 when the wizard refuses
        const char *Why;    // what the wizard says when it refuses
    } cases[] = {
        {"14/03/2024", "next", EncodeDate(2024, 3, 14), ""},
        {"20/3/2024", "enter", EncodeDate(2024, 3, 20), ""},
        {"31/2/2024", "next", 0, "\"31/2/2024\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {"1/1/1800", "enter", 0, "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        TSpirometryRecordContainer record;
        const TCachedForm<TfNewEPRRecord> dialog = TJarnForm::CreateForm<TfNewEPRRecord>();
        WhenModal([&](QWidget *) {
            TfNewEPRRecord &d = *dialog;
            QApplication::setActiveWindow(&d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            ChooseEntry(d, QStringLiteral("H1"));
            ASSERT_EQ(d.clbBigDealWarnings->count(), 1);
            d.clbBigDealWarnings->item(0)->setCheckState(Qt::Checked);
            while (d.wsNew->ActiveStep() < 2) {
                SettleWizard();
                d.bnext->click();
            }
            SettleWizard();
            EXPECT_FALSE(d.lblStartDateNotADate->isVisible()) << "nothing said before anything is typed";
            d.dtpStartDate->setFocus();
            QTest::keyClick(d.dtpStartDate, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d.dtpStartDate, c.Typed);
            if (std::string(c.Finish) == "enter")
                QTest::keyClick(d.dtpStartDate, Qt::Key_Return);
            else
                QTest::mouseClick(d.bnext, Qt::LeftButton);
            while (d.wsNew->ActiveStep() < 6) {
                SettleWizard();
                d.bnext->click();
            }
            SettleWizard();
            d.OKBtn->click();
            if (c.Date != 0)
                return;
            SettleWizard();
            EXPECT_TRUE(d.isVisible()) << "the wizard stays open";
            EXPECT_EQ(d.wsNew->ActiveStep(), 2) << "back on the page of the date";
            EXPECT_TRUE(d.lblStartDateNotADate->isVisible());
            EXPECT_TRUE(d.lblStartDateNotADate->text().startsWith(QString::fromUtf8(c.Why)))
                << d.lblStartDateNotADate->text().toStdString();
            EXPECT_TRUE(d.dtpStartDate->hasFocus()) << "back to the date to correct it";
            d.done(QDialog::Rejected);
        });
        EXPECT_EQ(dialog->ShowModal(record), c.Date != 0 ? QDialog::Accepted : QDialog::Rejected);
        if (c.Date != 0) {
            EXPECT_EQ(dialog->StartDate(), c.Date);
        }
    }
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

// A record that agrees with its entry in every respect gives no warnings: "Next" from "Choose Patient" goes
// straight to "Patient Info" and "Previous" straight back; the record's own workplace and jobs stay.
TEST_F(NewEPRRecordDialog, SavingAMatchingRecordSkipsTheWarnings)
{
    SeedMatchingEntry(Epr);
    TRecordBuilder builder;
    builder.Patient("bo", "RAY", "h2").Body(tsMale, 60, 1.7f).Meter(omEasyOne).Days(2);
    TDemographic &header = builder.Demographic();
    header.setDOB(EncodeDate(1960, 5, 4));
    header.setRace(orWhite);
    header.setWorkplace("Mill");
    header.setExposure("Original");
    header.Jobs()->Add("Cook");
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    const TCachedForm<TfSaveAsNewEPRRecord> dialog = TJarnForm::CreateForm<TfSaveAsNewEPRRecord>();
    WhenModal([&](QWidget *) {
        TfSaveAsNewEPRRecord &d = *dialog;
        ChooseEntry(d, "H2");
        EXPECT_EQ(d.clbBigDealWarnings->count(), 0);
        EXPECT_EQ(d.clbWarnings->count(), 0);
        EXPECT_EQ(d.edtWorkplace->text(), "Mill");
        EXPECT_FALSE(d.lblStartDate->isVisibleTo(&d));
        d.bnext->click();
        SettleWizard();
        EXPECT_EQ(d.wsNew->ActiveStep(), 2);
        EXPECT_EQ(d.pcData->currentWidget(), d.tsPatientInfo);
        d.bprevious->click();
        SettleWizard();
        EXPECT_EQ(d.wsNew->ActiveStep(), 0);
        EXPECT_EQ(d.pcData->currentWidget(), d.tsChoosePatient);
        d.CancelBtn->click();
    });
    EXPECT_EQ(dialog->ShowModal(*record), QDialog::Rejected);
    EXPECT_EQ(record->Locked()->Demographic()->Jobs()->Count(), 1);
}

// "Save into EPR" fills only what the record leaves empty, and notes each value it took from the EPR.
TEST_F(NewEPRRecordDialog, SavingAnEmptyRecordFillsItFromTheEntry)
{
    SeedMatchingEntry(Epr);
    TRecordBuilder builder;
    builder.Patient("", "", "").Body(tsUnknown, 0, 0).Meter(omUnknown).Days(2);
    builder.Demographic().setExposure("Increased");
    const std::unique_ptr<TSpirometryRecordContainer> record = builder.Build();
    const TCachedForm<TfSaveAsNewEPRRecord> dialog = TJarnForm::CreateForm<TfSaveAsNewEPRRecord>();
    WhenModal([&](QWidget *) {
        TfSaveAsNewEPRRecord &d = *dialog;
        ChooseEntry(d, "H2");
        EXPECT_EQ(d.edtFirstName->text(), "Bo");
        EXPECT_EQ(d.edtFamilyName->text(), "Ray");
        EXPECT_EQ(d.PatientID->text(), "H2");
        EXPECT_EQ(d.dtpDOB->date(), QDate(1960, 5, 4));
        EXPECT_EQ(d.neHeight->text(), "1.70");
        EXPECT_EQ(d.cbSex->currentText(), "Male");
        EXPECT_EQ(d.cbRace->currentText(), PredictedRaceToString(orWhite));
        EXPECT_EQ(d.cbMeterType->currentText(), "EasyOne");
        EXPECT_EQ(d.edtWorkplace->text(), "Foundry");
        EXPECT_EQ(d.cbExposures->currentText(), "Increased") << "the record's own exposure stays";
        EXPECT_EQ(d.clbBigDealWarnings->count(), 0);
        QStringList notes;
        for (int i = 0; i < d.clbWarnings->count(); ++i)
            notes << d.clbWarnings->item(i)->text();
        EXPECT_EQ(notes, (QStringList{"DOB entered as for previous record, please check",
                                      "Height entered as for previous record, please check",
                                      "Jobs added as for the previous record. Please check.",
                                      "Workplace entered as for the previous record (\"Foundry\"). Please "
                                      "check."}));
        d.CancelBtn->click();
    });
    EXPECT_EQ(dialog->ShowModal(*record), QDialog::Rejected);
    EXPECT_TRUE(record->Locked()->Demographic()->PatientName().isEmpty())
        << "cancelled: the record unchanged";
}

// "Finished" without a chosen entry would file the record as the EPR's under no file name: refused, back
// at "Choose Patient".
TEST_F(NewEPRRecordDialog, FinishingWithoutAnEntryIsRefused)
{
    TSpirometryRecordContainer record;
    const TCachedForm<TfNewEPRRecord> dialog = TJarnForm::CreateForm<TfNewEPRRecord>();
    TScriptedMessageBoxes boxes;
    boxes.Answers << QMessageBox::Ok;
    WhenModal([&](QWidget *) {
        TfNewEPRRecord &d = *dialog;
        SettleWizard();
        d.wsNew->setActiveStep(6);
        SettleWizard();
        ASSERT_TRUE(d.OKBtn->isEnabled());
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());
        SettleWizard();
        EXPECT_EQ(d.wsNew->ActiveStep(), 0);
        d.CancelBtn->click();
    });
    EXPECT_EQ(dialog->ShowModal(record), QDialog::Rejected);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, "Please choose a peak flow record to enter");
    EXPECT_FALSE(record.Locked()->Demographic()->InEPRDatabase());
}
