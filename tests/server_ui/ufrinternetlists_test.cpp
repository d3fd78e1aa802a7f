#include "foundation/telvoconstants.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "protocol/telvo_intf_types.h"
#include "record/uobjects_record.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/ui/utelvoserverlistrecordsinframe.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TInternetPersonalDetails Details(const QString &pid, const QString &first, const QString &family,
                                 TDateTime start = 0, TDateTime end = 0)
{
    TInternetPersonalDetails details;
    details.PatientId = pid;
    details.FirstName = first;
    details.FamilyName = family;
    details.StartDate = start;
    details.EndDate = end;
    details.DOB = start;
    return details;
}

QStringList Column(const TfrInternetList &frame, int column)
{
    QStringList texts;
    for (int i = 0; i < frame.lv->topLevelItemCount(); ++i)
        texts << frame.lv->topLevelItem(i)->text(column);
    return texts;
}

QStringList SelectedSurnames(const TfrInternetList &frame)
{
    QStringList texts;
    for (const QTreeWidgetItem *row : frame.lv->selectedItems())
        texts << row->text(2);
    return texts;
}

// The lists over the hand-made patient-details file, named in the registered options.
class TInternetListsTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        Store = std::make_unique<TProgramInformation>();
        Options = std::make_unique<TProgramOptions>(*Store);
        // A copy: the server's answers bring their days into the file.
        const QString file = ConfigFolder() + QStringLiteral("/openpatients.tpd");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TELVO_TEST_DATA "/server_ui/openpatients.tpd"), file));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        Options->setInternetPersonalDetailsFilename(file);
        ProgramOptionsPoint.Plug(Options.get());
    }
    void TearDown() override
    {
        ProgramOptionsPoint.Plug(nullptr);
        TSettingsFolderTest::TearDown();
    }

    static void Click(TfrInternetList &frame, int row)
    {
        const QRect cell = frame.lv->visualItemRect(frame.lv->topLevelItem(row));
        QTest::mouseClick(frame.lv->viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::unique_ptr<TProgramInformation> Store;
    std::unique_ptr<TProgramOptions> Options;
};

} // namespace

// Patient IDs sort by the number their digits make, at any length; names ignore case; dates sort as
// dates; a second click on a header reverses.
TEST_F(TInternetListsTest, RecordListSortsEachColumnByItsRule)
{
    TfrInternetRecordList frame;
    const TDateTime d = EncodeDate(2024, 1, 1);
    frame.AddRecord(Details("P-0012", "anna", "smith", d + 3, d + 9));
    frame.AddRecord(Details("ABC", "Bob", "Adams", d + 1, d + 30));
    frame.AddRecord(Details("9434765919", "carol", "brown", d + 2, d + 5));
    frame.AddRecord(Details("123", "Dave", "Clarke", d + 10, d + 11));
    frame.AddRecord(Details("000098765432109876543210", "eve", "Smithers", d, d + 20));
    frame.AddRecord(Details("7", "Fred", "clark", d + 4, d + 4));

    struct Case
    {
        int column;
        QStringList ascending; // of column 0
    };
    const Case cases[] = {
        {0, {"ABC", "7", "P-0012", "123", "9434765919", "000098765432109876543210"}},
        {1, {"P-0012", "ABC", "9434765919", "123", "000098765432109876543210", "7"}},
        {2, {"ABC", "9434765919", "7", "123", "P-0012", "000098765432109876543210"}},
        {3, {"000098765432109876543210", "ABC", "9434765919", "P-0012", "7", "123"}},
        {4, {"7", "9434765919", "P-0012", "123", "000098765432109876543210", "ABC"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        emit frame.lv->header()->sectionClicked(c.column);
        EXPECT_EQ(frame.SortColumn(), c.column);
        EXPECT_EQ(Column(frame, 0), c.ascending);
        emit frame.lv->header()->sectionClicked(c.column);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(Column(frame, 0), descending);
        EXPECT_EQ(frame.lv->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }
    EXPECT_EQ(Column(frame, 3)[0], QStringLiteral("02/01/2024")) << "the row of ABC";
}

// A record without readings has no dates (0 in the file): its cells stay empty, not "30/12/1899", and it
// sorts before the dated ones; a patient without a date of birth shows none, not "01/01/3000".
TEST_F(TInternetListsTest, ARecordWithoutReadingsShowsNoDates)
{
    TfrInternetRecordList frame;
    const TDateTime d = EncodeDate(2024, 3, 4);
    frame.AddRecord(Details("P-0012", "Anna", "Smith", d, d + 6));
    frame.AddRecord(Details("P-0013", "Bob", "Adams"));
    emit frame.lv->header()->sectionClicked(3);
    EXPECT_EQ(Column(frame, 0), QStringList({"P-0013", "P-0012"}));
    EXPECT_EQ(Column(frame, 3), QStringList({"", "04/03/2024"}));
    EXPECT_EQ(Column(frame, 4), QStringList({"", "10/03/2024"}));

    TfrInternetPatientList patients;
    patients.AddPatient(Details("P-0013", "Bob", "Adams"));
    patients.AddPatient(Details("P-0012", "Anna", "Smith", UnknownDate));
    EXPECT_EQ(Column(patients, 3), QStringList({"", ""})) << "no date of birth, or the unknown one";
}

// The patient list over the file: sorted by surname, the read-only patient marked; typing searches from
// the clicked row in any case, wrapping to the top; a miss goes back to the start row; a click starts
// afresh; Esc clears a search text and only a second Esc reaches the dialog.
TEST_F(TInternetListsTest, PatientListSearchesFromTheClickedRow)
{
    QDialog dialog;
    auto *frame = new TfrInternetPatientList(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(frame);
    dialog.resize(500, 400);
    ASSERT_TRUE(frame->listPatients([](const TInternetPersonalDetails &) { return true; }, nullptr));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Column(*frame, 2), QStringList({"Adams", "brown", "Clarke", "Hill", "jones", "Smith", "Smith",
                                              "Smithers", "Taylor"}));
    EXPECT_FALSE(frame->lv->topLevelItem(4)->icon(0).isNull()) << "jones is read only";
    EXPECT_TRUE(frame->lv->topLevelItem(5)->icon(0).isNull());
    EXPECT_TRUE(frame->pincrementalsearch->isVisible());

    Click(*frame, 8);
    QTest::keyClicks(frame->lv, QStringLiteral("sMi"));
    EXPECT_EQ(frame->pincrementalsearch->text(), QStringLiteral(" Searching For: sMi"));
    EXPECT_EQ(frame->lv->currentItem(), frame->lv->topLevelItem(5));
    EXPECT_EQ(SelectedSurnames(*frame), QStringList({"Smith"}));

    Click(*frame, 6);
    EXPECT_TRUE(frame->SearchString().isEmpty());
    QTest::keyClicks(frame->lv, QStringLiteral("smi"));
    EXPECT_EQ(frame->lv->currentItem(), frame->lv->topLevelItem(6));
    QTest::keyClicks(frame->lv, QStringLiteral("thers"));
    EXPECT_EQ(frame->lv->currentItem(), frame->lv->topLevelItem(7));
    QTest::keyClick(frame->lv, Qt::Key_X);
    EXPECT_EQ(frame->lv->currentItem(), frame->lv->topLevelItem(6)) << "a miss goes back to the start row";
    EXPECT_EQ(SelectedSurnames(*frame), QStringList({"Smith"}));
    QTest::keyClick(frame->lv, Qt::Key_Backspace);
    EXPECT_EQ(frame->SearchString(), QStringLiteral("smithers"));

    QTest::keyClick(frame->lv, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(frame->SearchString().isEmpty());
    EXPECT_TRUE(frame->pincrementalsearch->text().isEmpty());
    QTest::keyClick(frame->lv, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Without incremental search the panel hides and typing does nothing; in the record list a miss leaves
// nothing selected and every search starts at the first row.
TEST_F(TInternetListsTest, RecordListSearchKeepsNoSelectionOnAMiss)
{
    TfrInternetRecordList frame;
    ASSERT_TRUE(frame.listRecords([](const TInternetPersonalDetails &) { return true; }));
    frame.show();
    ASSERT_EQ(frame.lv->topLevelItemCount(), 9);
    QTest::keyClicks(frame.lv, QStringLiteral("dairy"));
    EXPECT_TRUE(frame.lv->selectedItems().isEmpty()) << "the workplace is no column";
    QTest::keyClick(frame.lv, Qt::Key_Escape);
    QTest::keyClicks(frame.lv, QStringLiteral("smith"));
    ASSERT_EQ(frame.lv->selectedItems().size(), 1);
    EXPECT_EQ(frame.lv->currentItem()->text(1), QStringLiteral("Anna"));

    frame.setUseIncrementalSearch(false);
    EXPECT_FALSE(frame.pincrementalsearch->isVisible());
    frame.lv->clearSelection();
    QTest::keyClicks(frame.lv, QStringLiteral("smith"));
    EXPECT_TRUE(frame.lv->selectedItems().isEmpty());
    EXPECT_EQ(frame.SearchString(), QStringLiteral("smith")) << "kept from before the search went off";
}

// Lookups by server id and by the three texts, ignoring case; three empty texts match nothing, and an
// empty text matches only an empty cell.
TEST_F(TInternetListsTest, PatientLookups)
{
    TfrInternetPatientList frame;
    ASSERT_TRUE(frame.listPatients([](const TInternetPersonalDetails &) { return true; }, nullptr));
    frame.AddPatient(Details({}, QStringLiteral("Nobody"), {}));
    EXPECT_EQ(frame.getPersonalDetails(frame.findPatientInList(913))->PatientId, QStringLiteral("X120Y"));
    EXPECT_EQ(frame.findPatientInList(4711), -1);
    EXPECT_FALSE(frame.matchPatientInList(4711));
    EXPECT_FALSE(frame.anyPatientSelected());
    ASSERT_TRUE(frame.matchPatientInList(907));
    EXPECT_EQ(frame.selectedPatientId(), 907);

    struct Case
    {
        const char *pid, *first, *surname;
        int32_t found; // -1: no match
    };
    const Case cases[] = {
        {"p-0012", "ANNA", "smith", 906}, {"b2", "fred", "SMITH", 911}, {"", "", "", -1},
        {"", "Nobody", "", -2},           {"p-0012", "", "smith", -1},  {"P-0012", "Anna", "Smithers", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pid + std::string("/") + c.first + "/" + c.surname);
        frame.lv->clearSelection();
        const bool matched = frame.matchPatientInList(QString::fromUtf8(c.pid), QString::fromUtf8(c.first),
                                                      QString::fromUtf8(c.surname));
        EXPECT_EQ(matched, c.found != -1);
        EXPECT_EQ(frame.anyPatientSelected(), matched);
        if (matched) {
            EXPECT_EQ(frame.selectedPatientId(), c.found == -2 ? -1 : c.found);
        }
    }
}

// A patient with an open record shows the record's names, unsaved edits included; the filter chooses the
// patients; a missing file leaves the list as it was.
TEST_F(TInternetListsTest, PatientListShowsTheOpenRecordsEdits)
{
    TPatients patients;
    TFileController controller{patients};
    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Annie"), QStringLiteral("Smyth"), QStringLiteral("P-12"))
                      .Days(2)
                      .Build();
    record->Editable()->Demographic()->setInternetPatientID(906);
    record->Editable()->Demographic()->setInternetRecordID(1320);
    ASSERT_TRUE(controller.AddRecord(std::move(record), {}));

    TfrInternetPatientList frame;
    ASSERT_TRUE(frame.listPatients(
        [](const TInternetPersonalDetails &details) {
            return details.FamilyName.startsWith(QLatin1Char('S'));
        },
        &controller));
    EXPECT_EQ(Column(frame, 2), QStringList({"Smith", "Smithers", "Smyth"}));
    EXPECT_EQ(Column(frame, 0), QStringList({"B2", "9434765919", "P-12"}));

    Options->setInternetPersonalDetailsFilename(ConfigFolder() + QStringLiteral("/missing.tpd"));
    WhenModal([](QWidget *message) {
        EXPECT_TRUE(message->windowTitle().contains(QStringLiteral("Cannot find the patient details file")))
            << message->windowTitle().toStdString();
        static_cast<QDialog *>(message)->accept();
    });
    EXPECT_FALSE(frame.listPatients([](const TInternetPersonalDetails &) { return true; }, nullptr));
    EXPECT_EQ(frame.lv->topLevelItemCount(), 3);
}

// Ticked rows copy into another frame, each with a copy of its details; the first column is 16 pixels
// wider than its content, 32 with check boxes; the rows own their details (ASan sees a double free).
TEST_F(TInternetListsTest, CheckedRowsCopyWithTheirDetails)
{
    TfrInternetRecordList from;
    from.setCheckBoxes(true);
    ASSERT_TRUE(from.listRecords(
        [](const TInternetPersonalDetails &details) { return details.InternetPatientId == 906; }));
    TfrInternetRecordList to;
    EXPECT_FALSE(from.anyRecordChecked());
    from.lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(from.anyRecordChecked());
    from.copyCheckedRecords(to);
    ASSERT_EQ(to.lv->topLevelItemCount(), 1);
    EXPECT_EQ(to.getPersonalDetails(0)->InternetRecordId, from.getPersonalDetails(1)->InternetRecordId);
    EXPECT_NE(to.getPersonalDetails(0), from.getPersonalDetails(1));
    EXPECT_EQ(to.indexofRecordId(from.getPersonalDetails(1)->InternetRecordId), 0);
    EXPECT_EQ(to.indexofRecordId(4711), -1);
    EXPECT_FALSE(to.lv->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid()) << "no check box";
    EXPECT_EQ(to.getPersonalDetails(5), nullptr);

    for (TfrInternetRecordList *frame : {&from, &to}) {
        frame->lv->resizeColumnToContents(0);
        const int content = frame->lv->columnWidth(0);
        frame->AutoSizeColumns();
        EXPECT_EQ(frame->lv->columnWidth(0), content + (frame->CheckBoxes() ? 32 : 16));
    }
    from.clearRecords();
    EXPECT_EQ(from.lv->topLevelItemCount(), 0);
    EXPECT_EQ(from.SearchIndex(), -1);
}

// A search answer becomes rows named from the file with the days the server holds now (another
// computer's save may have moved them); a record the file does not know shows "no data" with the server's
// dates, marked read only.
TEST_F(TInternetListsTest, ServerAnswerRowsAreNamedFromTheFile)
{
    TfrInternetRecordList frame;
    frame.AddRecord(Details(QStringLiteral("old"), {}, {}));
    ttelvoopenfiles answer;
    for (const int32_t id : {1322, 4711}) {
        ttelvoopenfile &file = *answer.Add();
        file.recordid = id;
        file.startdate = EncodeDate(2025, 2, 3);
        file.enddate = EncodeDate(2025, 3, 2);
    }
    TListRecordsInFrame receiver(frame, *frame.lv);
    TRecordingSink sink;
    receiver.TransferRecords(answer, sink);
    EXPECT_TRUE(sink.Messages.isEmpty());
    ASSERT_EQ(frame.lv->topLevelItemCount(), 2);
    const QTreeWidgetItem &known = *frame.lv->topLevelItem(0);
    EXPECT_EQ(known.text(2), QStringLiteral("Smithers"));
    EXPECT_EQ(known.text(3), QStringLiteral("03/02/2025")) << "not the file's 09/01/2023";
    EXPECT_EQ(known.text(4), QStringLiteral("02/03/2025"));
    const QTreeWidgetItem &unknown = *frame.lv->topLevelItem(1);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(unknown.text(column), QStringLiteral("no data"));
    EXPECT_EQ(unknown.text(3), QStringLiteral("03/02/2025"));
    EXPECT_EQ(unknown.text(4), QStringLiteral("02/03/2025"));
    EXPECT_FALSE(unknown.icon(0).isNull());
    EXPECT_EQ(frame.getPersonalDetails(1)->InternetRecordId, 4711);
    EXPECT_EQ(frame.getPersonalDetails(1)->InternetPatientId, -1);
}

// The Open list reads only the file: after the server's answer it shows the record's days as the server
// holds them, and the record's patient as before.
TEST_F(TInternetListsTest, TheServersAnswerBringsItsDaysToTheOpenList)
{
    ttelvoopenfiles answer;
    ttelvoopenfile &file = *answer.Add();
    file.recordid = 1322;
    file.startdate = EncodeDate(2025, 2, 3);
    file.enddate = EncodeDate(2025, 3, 2);
    TfrInternetRecordList frame;
    TListRecordsInFrame receiver(frame, *frame.lv);
    TRecordingSink sink;
    receiver.TransferRecords(answer, sink);
    EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join(QLatin1Char('|')).toStdString();

    TfrInternetRecordList open;
    open.listRecords(
        *open.lv, [](const TInternetPersonalDetails &details) { return details.InternetRecordId == 1322; });
    ASSERT_EQ(open.lv->topLevelItemCount(), 1);
    EXPECT_EQ(open.lv->topLevelItem(0)->text(2), QStringLiteral("Smithers"));
    EXPECT_EQ(open.lv->topLevelItem(0)->text(3), QStringLiteral("03/02/2025"));
    EXPECT_EQ(open.lv->topLevelItem(0)->text(4), QStringLiteral("02/03/2025"));
}
