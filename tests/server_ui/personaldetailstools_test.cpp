/*
 * Drives the delete, export and import windows for the patient details file and checks both what
 * they show and what the file holds afterwards. Each test first arms a handler with WhenModalForm,
 * then calls the Show function, which blocks while the window is open; a timer runs the handler
 * inside that modal loop, and the final checks follow once the window has closed. Windows opened
 * from within a handler need their own handler armed before the click that opens them. The fixture
 * writes a fresh user's file for each test, and results are read back through the program's own
 * loader.
 */
#include "foundation/dates.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "foundation/ui/wizardstep.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "record/xmlvalues.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "serveruitesting.h"
#include "shell/ucontroller.h"
#include "shell/ui/uffadinghint.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// Builds one entry in memory; nothing reaches a file until the list holding it is saved. The
// patient identifier is derived from the server patient id but differs from it ("H1" for 1), so a
// check can tell which of the two was written.
std::unique_ptr<TInternetPersonalDetails> ToolsEntry(int patientId, int recordId, const QString &family,
                                                     int startDay = 0)
{
    auto details = std::make_unique<TInternetPersonalDetails>();
    details->InternetPatientId = patientId;
    details->InternetRecordId = recordId;
    details->PatientId = QStringLiteral("H%1").arg(patientId);
    details->FirstName = QStringLiteral("Anna");
    details->FamilyName = family;
    // startDay shifts the whole record: 0 gives 4 to 10 March 2024, 7 gives 11 to 17 March. The
    // end follows the start, so the length stays the same whatever the shift.
    details->StartDate = EncodeDate(2024, 3, 4) + startDay;
    details->EndDate = details->StartDate + 6;
    return details;
}

// Gives the raw bytes for before-and-after comparisons. A file that cannot be opened yields a
// marker text, so it is not mistaken for an empty one.
QByteArray ToolsFileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Sets the check state on the item itself, which makes the tree report a change only when the
// state differs from before. The row must exist, as topLevelItem gives null outside the list.
void TickRow(TfrInternetList &frame, int row, bool ticked = true)
{
    frame.lv->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// The row whose record or patient has the id.
int RowOf(const TfrInternetList &frame, int32_t TInternetPersonalDetails::*id, int32_t value)
{
    // The id is passed as a pointer to member, so one helper serves both the patient and the
    // record lists. Tests look rows up this way because the order of rows is the window's own
    // affair.
    return TfrInternetList::IndexOf(*frame.lv,
                                    [&](const TInternetPersonalDetails &d) { return d.*id == value; });
}

// Keeps what the message-and-link dialog was asked.
class TToolsMessages : public IMessageAndUrlDialog
{
public:
    // Plugged in for exactly the object's lifetime. As a member of the fixture it is in place
    // before SetUp runs and is withdrawn only after TearDown.
    TToolsMessages() { MessageAndUrlDialogPoint.Plug(this); }
    ~TToolsMessages() override { MessageAndUrlDialogPoint.Plug(nullptr); }
    // Answers yes at once without opening a window; the link and the flag are ignored.
    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &, bool) override
    {
        Shown << caption + QStringLiteral(": ") + text;
        return true;
    }
    QStringList Shown;
};

// The options name the user's file: patient 1 (Lee) with records 10, 11 and 12, patient 2 (Shaw) with
// record 20.
class TPatientDetailsToolsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        // The base comes first because Mine() builds its path from the settings folder.
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        Options->setInternetPersonalDetailsFilename(Mine());
        ProgramOptionsPoint.Plug(Options.get());
        TInternetPersonalDetailsList list;
        // The shift keeps the three records a week apart: 10 starts on 4 March, 11 on 11 March and
        // 12 on 18 March, each ending the day before the next begins.
        for (int record : {10, 11, 12})
            list.Add(ToolsEntry(1, record, QStringLiteral("Lee"), 7 * (record - 10)));
        list.Add(ToolsEntry(2, 20, QStringLiteral("Shaw")));
        Write(list, Mine());
    }
    void TearDown() override
    {
        // Withdrawn here because the registration would otherwise outlast Options, which dies with
        // the fixture.
        ProgramOptionsPoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }

    QString Mine() const { return ConfigFolder() + QStringLiteral("/mine.tpd"); }
    QString Other() const { return ConfigFolder() + QStringLiteral("/other.tpd"); }
    // Returns void because ASSERT_TRUE needs that. A failed save ends only this function; the
    // calling test goes on, already marked as failed.
    static void Write(TInternetPersonalDetailsList &list, const QString &fileName)
    {
        TRecordingSink sink;
        ASSERT_TRUE(
            SavePersonalDetailsListToFile(list, fileName, sink, QString(), QString(), QString(), QString()));
    }
    // Loads a new list from disk on each call, so checks see what was saved and not what a window
    // still holds. Callers check the pointer before relying on it.
    static std::unique_ptr<TInternetPersonalDetailsList> Records(const QString &fileName)
    {
        TRecordingSink sink;
        return LoadPersonalDetailsList(fileName, sink);
    }

    // Declared before Options, which is built on it, so that it is destroyed after it.
    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
    // The core's message-and-link questions, and the popups.
    TToolsMessages Messages;
    // Its timer presses OK on message-and-link windows for as long as the fixture lives, so a
    // click that opens one can return. Shown keeps growing; tests that count entries across
    // several steps clear it or count the total.
    TAnswerEveryMessage Popups;
};

} // namespace

// Ticking a patient ticks its unticked records with a hint of their number; ticking a patient's last
// record ticks the patient; removal takes the entries by id, after the confirmation, and leaves a file
// of only "version" and "hash" when everything goes.
TEST_F(TPatientDetailsToolsTest, RemovingTicksAlongAndTakesEntriesById)
{
    const TFadingHintController hints;
    TScriptedMessageBoxes boxes;
    // One answer, for the closing report of what was removed; the confirmation before it is a
    // window of its own.
    boxes.Answers = {QMessageBox::Ok};
    QStringList confirmation;
    bool confirmationSearches = true;
    QStringList hintsShown;
    WhenModalForm<Tfdeleteinternetpatientsandrecords>([&](Tfdeleteinternetpatientsandrecords *dialog) {
        TfrInternetPatientList &patients = *dialog->frPatients;
        TfrInternetRecordList &records = *dialog->frRecords;
        EXPECT_FALSE(dialog->bDelete->isEnabled());
        const int lee = RowOf(patients, &TInternetPersonalDetails::InternetPatientId, 1);
        // All three of Lee's records are still unticked, which gives the first hint its number 3.
        TickRow(patients, lee);
        EXPECT_EQ(records.CheckedIds(&TInternetPersonalDetails::InternetRecordId),
                  (QSet<int32_t>{10, 11, 12}));
        // Leaves 10 and 12 ticked. Unticking the patient next does not untick them, so ticking it
        // again finds only record 11 to add, and the second hint says 1.
        TickRow(records, RowOf(records, &TInternetPersonalDetails::InternetRecordId, 11), false);
        TickRow(patients, lee, false);
        TickRow(patients, lee);
        EXPECT_EQ(records.CheckedIds(&TInternetPersonalDetails::InternetRecordId),
                  (QSet<int32_t>{10, 11, 12}));
        // Shaw has only this record, so it is the last one and the patient is ticked along with
        // it.
        TickRow(records, RowOf(records, &TInternetPersonalDetails::InternetRecordId, 20));
        EXPECT_EQ(patients.CheckedIds(&TInternetPersonalDetails::InternetPatientId), (QSet<int32_t>{1, 2}));
        // The link does not work backwards: the patient stays ticked. This leaves 2 patients and 3
        // records marked, the numbers expected in the confirmation and the report.
        TickRow(records, RowOf(records, &TInternetPersonalDetails::InternetRecordId, 20), false);
        EXPECT_EQ(patients.CheckedIds(&TInternetPersonalDetails::InternetPatientId), (QSet<int32_t>{1, 2}));
        hintsShown = GetFadingHint()->Messages();
        EXPECT_TRUE(dialog->bDelete->isEnabled());
        // Armed before the click on bDelete, because that click does not return until the
        // confirmation has been answered.
        WhenModalForm<Tfdeleteinternetpatientsandrecordsconfirm>(
            [&](Tfdeleteinternetpatientsandrecordsconfirm *c) {
                confirmation << c->lpatientcaption->text() << c->lrecordcaption->text();
                // Starts out true, so the expectation below also fails if the confirmation never
                // opened.
                confirmationSearches =
                    c->frPatients->UseIncrementalSearch() || c->frRecords->UseIncrementalSearch();
                c->bRemove->click();
            });
        dialog->bDelete->click();
    });
    ShowDeleteInternetPatientsAndRecords(*Options);

    EXPECT_EQ(hintsShown,
              (QStringList{"3 records for this patient have also been ticked.",
                           "1 records for this patient have also been ticked.", "Patient also ticked"}));
    EXPECT_EQ(confirmation, (QStringList{"You have marked the following 2 patients for removal.",
                                         "You have marked the following 3 records for removal."}));
    EXPECT_FALSE(confirmationSearches);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(
        boxes.Asked[0].Text,
        QStringLiteral("2 patients and 3 records successfully removed from your patient details file."));
    const auto left = Records(Mine());
    ASSERT_TRUE(left);
    ASSERT_EQ(left->Count(), 1);
    // Record 20 was unticked again, so it stays although its patient was removed.
    EXPECT_EQ(left->getByIndex(0)->InternetRecordId, 20);
    // The patient of the record kept has gone: the record now lists without a name.
    EXPECT_TRUE(left->getByIndex(0)->FamilyName.isEmpty());
    // The rewritten file must not be readable by the group or by others.
    EXPECT_EQ(QFile(Mine()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// Cancelling the confirmation changes nothing.
TEST_F(TPatientDetailsToolsTest, CancellingTheConfirmationKeepsTheFile)
{
    // Bytes are compared, not entries, so even a rewrite that alters only the form of the file
    // would show.
    const QByteArray before = ToolsFileBytes(Mine());
    WhenModalForm<Tfdeleteinternetpatientsandrecords>([&](Tfdeleteinternetpatientsandrecords *dialog) {
        TickRow(*dialog->frPatients, 0);
        WhenModalForm<Tfdeleteinternetpatientsandrecordsconfirm>(
            [](Tfdeleteinternetpatientsandrecordsconfirm *c) { c->bCancel->click(); });
        dialog->bDelete->click();
        // Cancelling the confirmation returns to this window, which has to be closed as well
        // before the Show call below can return.
        dialog->bCancel->click();
    });
    ShowDeleteInternetPatientsAndRecords(*Options);
    EXPECT_EQ(ToolsFileBytes(Mine()), before);
}

// Ticked records go out with their patients, anonymised (the server ids kept, the server patient id as
// the patient identifier) and read-only as the boxes say; a record that left the file meanwhile is left
// out; nothing ticked gives a document without entries.
TEST_F(TPatientDetailsToolsTest, ExportWritesTheTickedRecordsAsTheBoxesSay)
{
    struct Case
    {
        QList<int> ticked;
        bool anonymous;
        bool readOnly;
        QStringList expected; // record id, patient identifier, surname, read-only
    };
    // In the first case patient 1 goes out with identifier "1" in place of "H1". In the second, 99
    // is ticked but absent from the file, so only 11 is written, with its real name and
    // identifier.
    const Case cases[] = {
        {{10, 20}, true, true, {"10 1 Anonymous true", "20 2 Anonymous true"}},
        {{11, 99}, false, false, {"11 H1 Lee false"}},
        {{}, true, true, {}},
    };
    for (const Case &c : cases) {
        TScriptedMessageBoxes boxes;
        WhenModalForm<Tfexportpatientdetails>([&](Tfexportpatientdetails *dialog) {
            // Record 99 is listed but leaves the file before "Ok".
            dialog->frRecords->AddRecord(*ToolsEntry(1, 99, QStringLiteral("Lee")));
            for (int id : c.ticked)
                TickRow(*dialog->frRecords,
                        RowOf(*dialog->frRecords, &TInternetPersonalDetails::InternetRecordId, id));
            dialog->cbanonymous->setChecked(c.anonymous);
            dialog->cbreadonly->setChecked(c.readOnly);
            dialog->edtpersonalfile->setText(Other());
            dialog->bOk->click();
        });
        // Runs before the window opens, so whatever is read back was written by this case and not
        // by the one before.
        QFile::remove(Other());
        ShowExportPatientDetails(*Options);
        EXPECT_EQ(Popups.Shown,
                  QStringList{"New patient details file created: Patient details exported successfully"});
        // Popups belongs to the fixture and would carry this message into the next case.
        Popups.Shown.clear();
        const auto exported = Records(Other());
        ASSERT_TRUE(exported);
        QStringList got;
        for (int i = 0; i < exported->Count(); ++i) {
            const TInternetPersonalDetails &d = *exported->getByIndex(i);
            // Read-only counts as true only when both the record and its patient carry the mark,
            // so an export that sets just one of them fails.
            got << QStringLiteral("%1 %2 %3 %4")
                       .arg(d.InternetRecordId)
                       .arg(d.PatientId, d.FamilyName,
                            d.ReadOnlyRecord && d.ReadOnlyPatient ? QStringLiteral("true")
                                                                  : QStringLiteral("false"));
        }
        // The order of entries in the file is not part of what is checked.
        got.sort();
        EXPECT_EQ(got, c.expected);
        // A loaded list would be empty whether the container elements are absent or merely have no
        // children, so the XML itself is looked at.
        if (c.ticked.isEmpty()) {
            pugi::xml_document document;
            ParsePersonalDetailsDocument(document, ToolsFileBytes(Other()));
            EXPECT_FALSE(NodeByName(document.document_element(), QStringLiteral("records")));
            EXPECT_FALSE(NodeByName(document.document_element(), QStringLiteral("patients")));
        }
    }
}

// The user's own file is never a target, under any name for it.
TEST_F(TPatientDetailsToolsTest, ExportRefusesTheUsersOwnFile)
{
    const QByteArray before = ToolsFileBytes(Mine());
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    WhenModalForm<Tfexportpatientdetails>([&](Tfexportpatientdetails *dialog) {
        TickRow(*dialog->frRecords, 0);
        // Leaves the folder and enters it again: for a folder /a/b this is /a/b/../b/mine.tpd. The
        // text differs from Mine() but names the same file, so comparing the texts alone would let
        // it through.
        dialog->edtpersonalfile->setText(ConfigFolder() + QStringLiteral("/../") +
                                         QFileInfo(ConfigFolder()).fileName() + QStringLiteral("/mine.tpd"));
        dialog->bOk->click();
        // The refusal leaves the window open for another choice, so the handler has to close it.
        EXPECT_TRUE(dialog->isVisible());
        dialog->bCancel->click();
    });
    ShowExportPatientDetails(*Options);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              QStringLiteral("The patient details cannot be exported to the patient details "
                             "file that you use. Please choose another file."));
    EXPECT_EQ(ToolsFileBytes(Mine()), before);
}

// The open server records go out; a second "Ok" after unticking "Anonymous" writes the real names, and the
// file written over is replaced only after the question. Without an open server record there is nothing to
// export.
TEST_F(TPatientDetailsToolsTest, ExportOfOpenRecordsWorksOnACopyEachTime)
{
    TPatients patients;
    TFileController controller{patients};
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    // No handler is armed: with no records open, the message comes in place of the window.
    ShowExportPatientDetailsOpenRecords(*Options, controller);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text,
              QStringLiteral(
                  "There are no open records that are on the Telvo Server so there is nothing to export"));

    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Anna"), QStringLiteral("Lee"), QStringLiteral("H1"))
                      .Days(2)
                      .Build();
    // These three values make the record one that is on the server. The second record below lacks
    // them and is left out, hence the count of 1.
    record->Editable()->Demographic()->setInInternetDatabase(true);
    record->Editable()->Demographic()->setInternetPatientID(1);
    record->Editable()->Demographic()->setInternetRecordID(10);
    controller.AddRecord(std::move(record), {});
    controller.AddRecord(TRecordBuilder()
                             .Patient(QStringLiteral("Bo"), QStringLiteral("Local"), QStringLiteral("L1"))
                             .Days(2, 20)
                             .Build(),
                         {});
    QStringList surnames;
    QString count;
    boxes.Answers = {QMessageBox::Ok};
    // The "Anonymous" box is left as the window sets it; the surname read back shows that it
    // starts out ticked.
    WhenModalForm<TfExportPatientDetailsOpenRecords>([&](TfExportPatientDetailsOpenRecords *dialog) {
        count = dialog->lNumberToExport->text();
        dialog->edtpersonalfile->setText(Other());
        dialog->bOk->click();
    });
    ShowExportPatientDetailsOpenRecords(*Options, controller);
    // Read before the next export writes over the same file.
    surnames << Records(Other())->getByIndex(0)->FamilyName;
    WhenModalForm<TfExportPatientDetailsOpenRecords>([&](TfExportPatientDetailsOpenRecords *dialog) {
        dialog->edtpersonalfile->setText(Other());
        dialog->cbanonymous->setChecked(true);
        dialog->bOk->click();
        // Written over after the question; a second "Ok" with the box unticked.
        dialog->cbanonymous->setChecked(false);
        // "Lee" can come out here only if the anonymised exports before it left the open record
        // itself unchanged.
        dialog->bOk->click();
    });
    // One answer for each of the two exports that write over the existing file.
    boxes.Answers = {QMessageBox::Ok, QMessageBox::Ok};
    ShowExportPatientDetailsOpenRecords(*Options, controller);
    surnames << Records(Other())->getByIndex(0)->FamilyName;
    EXPECT_EQ(count, QStringLiteral("You have 1 open records which will be exported."));
    EXPECT_EQ(Popups.Shown.size(), 3);
    // The total for the whole test: the "nothing to export" message, then one question for each of
    // the two overwrites.
    EXPECT_EQ(boxes.Asked.size(), 3) << "the first without a question";
    EXPECT_EQ(surnames, (QStringList{"Anonymous", "Lee"}));
    controller.CloseAllNoCloseQuery();
}

// Conflicts show the imported value with the user's in brackets; a ticked patient conflict replaces the
// user's, an unticked record conflict keeps the user's dates; the way back from the results starts at the
// choice of file.
TEST_F(TPatientDetailsToolsTest, ImportTakesTheTickedConflictsAndWhatIsMissing)
{
    TInternetPersonalDetailsList other;
    // Meets the user's record 10 with another surname and a start one day later, which gives one
    // patient conflict and one record conflict. The entry after it is new in both respects and
    // conflicts with nothing.
    other.Add(ToolsEntry(1, 10, QStringLiteral("Lee-Smith"), 1));
    other.Add(ToolsEntry(3, 30, QStringLiteral("Ng")));
    Write(other, Other());
    QStringList recordCells;
    QStringList patientCells;
    QStringList resultSurnames;
    int stepAfterBack = -1;
    WhenModalForm<Tfimportpatientdetails>([&](Tfimportpatientdetails *wizard) {
        EXPECT_FALSE(wizard->bNext->isEnabled());
        wizard->edtpersonalfile->setText(Other());
        wizard->bNext->click();
        ASSERT_EQ(wizard->frRecordConflicts->lv->topLevelItemCount(), 1);
        recordCells << wizard->frRecordConflicts->lv->topLevelItem(0)->text(3);
        // Goes on with the record conflict unticked, so the user's start date of 4 March has to
        // survive.
        wizard->bNext->click();
        ASSERT_EQ(wizard->frPatientConflicts->lv->topLevelItemCount(), 1);
        patientCells << wizard->frPatientConflicts->lv->topLevelItem(0)->text(2);
        // Ticked, so the imported surname replaces the user's.
        TickRow(*wizard->frPatientConflicts, 0);
        wizard->bNext->click();
        for (int i = 0; i < wizard->frPatientResults->lv->topLevelItemCount(); ++i)
            resultSurnames << wizard->frPatientResults->lv->topLevelItem(i)->text(2);
        // The wizard looks at its buttons once the step has changed, as a user would see them.
        QTest::qWait(20);
        wizard->bPrevious->click();
        QTest::qWait(20);
        stepAfterBack = wizard->wizard->ActiveStep();
        // Closing with Cancel after the results does not undo the import, as the checks on the
        // file below show.
        wizard->bCancel->click();
    });
    ShowImportPatientDetails(*Options);
    EXPECT_EQ(recordCells, QStringList{"05/03/2024 (04/03/2024)"});
    EXPECT_EQ(patientCells, QStringList{"Lee-Smith (Lee)"});
    resultSurnames.sort();
    EXPECT_EQ(resultSurnames, (QStringList{"Lee-Smith", "Ng"}));
    EXPECT_EQ(stepAfterBack, 0);
    const auto records = Records(Mine());
    ASSERT_TRUE(records);
    // The user's 10, 11, 12 and 20, plus the new 30; the conflicting record 10 is not added a
    // second time.
    EXPECT_EQ(records->Count(), 5);
    const TInternetPersonalDetails &kept = *records->getByIndex(records->indexOfInternetRecordId(10));
    // The entry now combines both choices: its own dates are kept while its patient's name is the
    // imported one.
    EXPECT_EQ(kept.StartDate, EncodeDate(2024, 3, 4));
    EXPECT_EQ(kept.FamilyName, QStringLiteral("Lee-Smith"));
}

// A file imported into itself has nothing to offer; without the user's own file nothing is prepared.
TEST_F(TPatientDetailsToolsTest, ImportOfNothingNewIsTold)
{
    const QByteArray before = ToolsFileBytes(Mine());
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    WhenModalForm<Tfimportpatientdetails>([&](Tfimportpatientdetails *wizard) {
        wizard->edtpersonalfile->setText(Mine());
        // Three clicks lead from step 0 to the results at step 3; the two conflict steps are
        // passed even though they have nothing to list.
        wizard->bNext->click();
        wizard->bNext->click();
        wizard->bNext->click();
        EXPECT_EQ(wizard->wizard->ActiveStep(), 3);
        wizard->accept();
    });
    ShowImportPatientDetails(*Options);
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(boxes.Asked[0].Text, QStringLiteral("Nothing found to import from this patient details file"));
    EXPECT_EQ(ToolsFileBytes(Mine()), before);

    // Moves the user's file away under the other name, so the file chosen for import is a good one
    // and only the user's own is missing.
    ASSERT_TRUE(QFile::copy(Mine(), Other()));
    ASSERT_TRUE(QFile::remove(Mine()));
    int step = -1;
    WhenModalForm<Tfimportpatientdetails>([&](Tfimportpatientdetails *wizard) {
        wizard->edtpersonalfile->setText(Other());
        wizard->bNext->click();
        // The message opened by the click has already been answered by Popups, so the step read
        // here is where the wizard stayed.
        step = wizard->wizard->ActiveStep();
        wizard->bCancel->click();
    });
    Popups.Shown.clear();
    ShowImportPatientDetails(*Options);
    EXPECT_EQ(step, 0);
    ASSERT_EQ(Popups.Shown.size(), 1);
    EXPECT_TRUE(Popups.Shown[0].contains(Mine())) << Popups.Shown[0].toStdString();
    // The failed attempt must not leave a newly created file behind.
    EXPECT_FALSE(QFile::exists(Mine()));
}
