#include "server/ui/ufopeninternet.h"

#include "foundation/helppages.h"
#include "foundation/ui/dateedit.h"
#include "openrecordstesting.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "support_gui/lookfolder.h"
#include "support_ui/typeddate.h"

#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace {

QList<int> RecordIds(const TfrInternetRecordList &frame)
{
    QList<int> ids;
    for (int i = 0; i < frame.lv->topLevelItemCount(); ++i)
        ids << frame.getPersonalDetails(i)->InternetRecordId;
    std::sort(ids.begin(), ids.end());
    return ids;
}

class TOpenDialogTest : public TOpenRecordsTest
{
protected:
    // The dialog from the cache, shown without a modal loop of its own, in advanced mode.
    TCachedForm<Tfopeninternet> ShowAdvanced()
    {
        auto dialog = TJarnForm::CreateForm<Tfopeninternet>();
        dialog->show();
        if (dialog->DialogMode() == Tfopeninternet::dmSimple)
            dialog->bMode->click();
        return dialog;
    }
};

} // namespace

// Simple mode lists every record of the file; "Advanced" shows the searches over an empty list and
// becomes "Simple"; Open waits for a selection.
TEST_F(TOpenDialogTest, SimpleModeListsTheWholeFile)
{
    auto dialog = TJarnForm::CreateForm<Tfopeninternet>();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open file(s)"));
    EXPECT_EQ(dialog->HelpUrl(), HelpPageUrl(4484));
    EXPECT_EQ(dialog->frRecordsCurrent, dialog->frRecordsSimple);
    EXPECT_EQ(dialog->frRecordsSimple->lv->topLevelItemCount(), 9);
    EXPECT_FALSE(dialog->frRecordsSimple->pincrementalsearch->isVisible());
    EXPECT_EQ(dialog->bMode->text(), QStringLiteral("Advanced"));
    EXPECT_FALSE(dialog->padvanced->isVisible());
    EXPECT_FALSE(dialog->bOpen->isEnabled());

    dialog->bMode->click();
    EXPECT_EQ(dialog->bMode->text(), QStringLiteral("Simple"));
    EXPECT_TRUE(dialog->padvanced->isVisible());
    EXPECT_FALSE(dialog->psimple->isVisible());
    EXPECT_EQ(dialog->frRecordsCurrent, dialog->frRecords);
    EXPECT_EQ(dialog->frRecords->lv->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->pcSearch->tabText(dialog->pcSearch->currentIndex()), QStringLiteral("PID"));
}

// Each local search with a new list: what it finds, ignoring case; Enter in an input runs its page's
// search and never opens.
TEST_F(TOpenDialogTest, EachSearchFindsItsRecords)
{
    auto dialog = ShowAdvanced();
    struct Case
    {
        const char *name;
        std::function<void()> enter;
        QAction *action;
        QList<int> found;
    };
    Tfopeninternet &d = *dialog;
    const auto type = [](QLineEdit *edit, const char *text) {
        edit->setText(QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const Case cases[] = {
        {"PID 12 anywhere", [&] { type(d.edtPID, "12"); }, nullptr, {1320, 1321, 1330, 1344}},
        {"PID in any case", [&] { type(d.edtPID, "p-00"); }, nullptr, {1320, 1321}},
        {"family name only", [&] { type(d.edtFamilyName, "SMITH"); }, nullptr, {1320, 1321, 1322, 1342}},
        {"first and family name",
         [&] {
             d.edtFirstName->setText(QStringLiteral("fred"));
             type(d.edtFamilyName, "smi");
         },
         nullptr,
         {1342}},
        {"first name only",
         [&] {
             d.edtFamilyName->clear();
             type(d.edtFirstName, "AN");
         },
         nullptr,
         {1320, 1321}},
        {"company", [&] { type(d.edtCompany, "acme"); }, nullptr, {1320, 1321, 1330}},
        {"dates, whole days",
         [&] {
             d.dtpFrom->setDate(QDate(2021, 2, 1));
             d.dtpTo->setDate(QDate(2021, 2, 28));
             QTest::keyClick(d.dtpTo, Qt::Key_Return);
         },
         nullptr,
         {1340}},
        {"PID list",
         [&] { d.mpidlist->setPlainText(QStringLiteral("A1, b2\tC3")); },
         d.actnpidlist,
         {1341, 1342, 1343}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        if (c.action)
            c.action->trigger();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(RecordIds(*dialog->frRecords), c.found);
        EXPECT_EQ(dialog->lvNew->topLevelItemCount(), 0);
    }
    EXPECT_EQ(dialog->mpidlist->toPlainText(), QStringLiteral("A1\nb2\nC3"));
}

// A date typed into either box is taken by Enter in the box and by Go's shortcut, which leaves the focus in
// the box; text that is no date searches nothing, says why under the box and puts the focus back in it.
TEST_F(TOpenDialogTest, ATypedDateIsTakenOrTheSearchSaysWhyNot)
{
    auto dialog = ShowAdvanced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (int i = 0; i < dialog->pcSearch->count(); ++i)
        if (dialog->pcSearch->widget(i)->isAncestorOf(dialog->dtpFrom))
            dialog->pcSearch->setCurrentIndex(i);
    const struct
    {
        bool To; // typed as the end rather than the start
        const char *Typed;
        const char *Finish; // "enter" or "shortcut" (Go's action, which takes no focus)
        QList<int> Found;   // what the search finds; empty when the dialog refuses
        const char *Why;    // what the dialog says when it refuses
    } cases[] = {
        {false, "1/2/2021", "enter", {1340}, ""},
        {true, "28.2.2021", "shortcut", {1340}, ""},
        {true,
         "31/2/2021",
         "enter",
         {},
         "\"31/2/2021\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {false, "1/1/1800", "shortcut", {}, "\"1/1/1800\" is before 1900."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
        // The box typed into starts far from the month; the other gives its end of the month.
        dialog->dtpFrom->setDate(c.To ? QDate(2021, 2, 1) : QDate(1900, 1, 1));
        dialog->dtpTo->setDate(c.To ? QDate(2999, 12, 31) : QDate(2021, 2, 28));
        dialog->frRecords->lv->clear();
        TDateEdit *box = c.To ? dialog->dtpTo : dialog->dtpFrom;
        QLabel *why = c.To ? dialog->lblToNotADate : dialog->lblFromNotADate;
        TypeDate(box, c.Typed);
        if (std::string(c.Finish) == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else
            dialog->actnSearchByDate->trigger();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(RecordIds(*dialog->frRecords), c.Found);
        if (!c.Found.isEmpty()) {
            EXPECT_FALSE(why->isVisible());
            continue;
        }
        EXPECT_TRUE(why->isVisible());
        EXPECT_TRUE(why->text().startsWith(QString::fromUtf8(c.Why))) << why->text().toStdString();
        EXPECT_TRUE(box->hasFocus()) << "back to the date to correct it";
        box->DropTypedText();
    }
}

// The Go buttons wait for their inputs; the date search needs the end picker moved from 1 January 3000.
TEST_F(TOpenDialogTest, GoNeedsSomethingToSearchFor)
{
    auto dialog = ShowAdvanced();
    dialog->edtPID->clear();
    dialog->edtFirstName->clear();
    dialog->edtFamilyName->clear();
    dialog->edtCompany->clear();
    dialog->mpidlist->clear();
    dialog->dtpFrom->setDate(QDate(1900, 1, 1));
    dialog->dtpTo->setDate(QDate(3000, 1, 1));
    for (QAction *action : {dialog->actnSearchByID, dialog->actnSearchByName, dialog->actnSearchByCompany,
                            dialog->actnSearchByDate, dialog->actnpidlist})
        EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(dialog->actnSearchByUserID->isEnabled());
    QTest::keyClick(dialog->edtPID, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());

    dialog->dtpTo->setDate(QDate(2999, 12, 31));
    EXPECT_TRUE(dialog->actnSearchByDate->isEnabled());
    dialog->edtFamilyName->setText(QStringLiteral("x"));
    EXPECT_TRUE(dialog->actnSearchByName->isEnabled());
}

// The list modes combine a search into the list by server record id.
TEST_F(TOpenDialogTest, ListModesCombineBySearchRecord)
{
    auto dialog = ShowAdvanced();
    const auto search = [&](QRadioButton *mode, const char *pid) {
        mode->setChecked(true);
        dialog->edtPID->setText(QString::fromUtf8(pid));
        dialog->actnSearchByID->trigger();
        return RecordIds(*dialog->frRecords);
    };
    EXPECT_EQ(search(dialog->rbNewList, "P-"), QList<int>({1320, 1321}));
    EXPECT_EQ(search(dialog->rbAddList, "12"), QList<int>({1320, 1321, 1330, 1344}));
    EXPECT_EQ(search(dialog->rbAddList, "12"), QList<int>({1320, 1321, 1330, 1344})) << "each once";
    EXPECT_EQ(search(dialog->rbAndNotList, "X"), QList<int>({1320, 1321, 1330}));
    EXPECT_EQ(search(dialog->rbAndList, "123"), QList<int>({1330}));
    EXPECT_EQ(search(dialog->rbAndList, "nobody has this"), QList<int>());
    EXPECT_EQ(search(dialog->rbNewList, "P-"), QList<int>({1320, 1321}));
}

// "Open" hands back copies of the selected rows' details in row order and closes with OK; a double-click
// opens its row. Hiding clears both lists; mode and inputs stay for the next use, the simple list is
// rebuilt and the first page shown.
TEST_F(TOpenDialogTest, OpenHandsBackTheSelectedRowsInOrder)
{
    Tfopeninternet *first = nullptr;
    {
        auto dialog = ShowAdvanced();
        first = dialog.get();
        dialog->edtCompany->setText(QStringLiteral("a"));
        dialog->actnSearchByCompany->trigger();
        dialog->pcSearch->setCurrentIndex(2);
        QTreeWidget &list = *dialog->frRecords->lv;
        ASSERT_GE(list.topLevelItemCount(), 3);
        list.topLevelItem(2)->setSelected(true);
        list.topLevelItem(0)->setSelected(true);
        const TInternetPersonalDetails &firstRow = *dialog->frRecords->getPersonalDetails(0);
        const QList<int> expected = {firstRow.InternetRecordId,
                                     dialog->frRecords->getPersonalDetails(2)->InternetRecordId};
        const QString firstSurname = firstRow.FamilyName;
        EXPECT_TRUE(dialog->bOpen->isEnabled());
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const TInternetPersonalDetailsList &chosen = dialog->GetPersonalDetails();
        ASSERT_EQ(chosen.Count(), 2);
        EXPECT_EQ(
            QList<int>({chosen.getByIndex(0)->InternetRecordId, chosen.getByIndex(1)->InternetRecordId}),
            expected);
        EXPECT_EQ(chosen.getByIndex(0)->FamilyName, firstSurname);
        // Closing cleared the lists; the copies stay.
        EXPECT_EQ(dialog->frRecords->lv->topLevelItemCount(), 0);
        EXPECT_EQ(dialog->frRecordsSimple->lv->topLevelItemCount(), 0);
    }
    auto dialog = TJarnForm::CreateForm<Tfopeninternet>();
    ASSERT_EQ(dialog.get(), first);
    dialog->show();
    EXPECT_EQ(dialog->DialogMode(), Tfopeninternet::dmAdvanced);
    EXPECT_EQ(dialog->edtCompany->text(), QStringLiteral("a"));
    EXPECT_EQ(dialog->pcSearch->currentIndex(), 0);
    EXPECT_EQ(dialog->frRecordsSimple->lv->topLevelItemCount(), 9);

    dialog->bMode->click();
    QTreeWidget &simple = *dialog->frRecordsSimple->lv;
    QApplication::processEvents();
    const QString pid = simple.topLevelItem(3)->text(0);
    const QRect cell = simple.visualItemRect(simple.topLevelItem(3));
    QTest::mouseClick(simple.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(simple.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(dialog->GetPersonalDetails().Count(), 1);
    EXPECT_EQ(dialog->GetPersonalDetails().getByIndex(0)->PatientId, pid);
}

// "Mine" asks the server, without a parameter, for the user's records and names them from the file; a
// record the file does not know shows "no data"; a refused search changes nothing.
TEST_F(TOpenDialogTest, MineListsTheUsersRecordsFromTheServer)
{
    auto dialog = ShowAdvanced();
    dialog->pcSearch->setCurrentIndex(5);
    dialog->actnSearchByUserID->trigger();
    EXPECT_EQ(RecordIds(*dialog->frRecords), QList<int>({1320, 1321, 1322, 1323}));
    const int unknown = dialog->frRecords->indexofRecordId(1323);
    EXPECT_EQ(dialog->frRecords->lv->topLevelItem(unknown)->text(2), QStringLiteral("no data"));
    EXPECT_EQ(dialog->frRecords->lv->topLevelItem(dialog->frRecords->indexofRecordId(1322))->text(2),
              QStringLiteral("Smithers"));
    const QList<QJsonObject> searches = Server.Requests(QStringLiteral("searchbycurrentuser"));
    ASSERT_EQ(searches.size(), 1);
    EXPECT_TRUE(searches[0][QStringLiteral("parameters")].toObject().isEmpty());

    ASSERT_EQ(Server.Command(QStringLiteral("searchbycurrentuser resultfalse \"Not today\"")).left(2),
              QStringLiteral("ok"));
    AnswerNextMessage();
    dialog->rbNewList->setChecked(true);
    dialog->actnSearchByUserID->trigger();
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_EQ(RecordIds(*dialog->frRecords), QList<int>({1320, 1321, 1322, 1323}));
    EXPECT_EQ(dialog->lvNew->topLevelItemCount(), 0);
}

TEST(TfrInternetList, ColumnsKeepTheirContentsWidthsUntilTheWidestMustGiveWay)
{
    const struct
    {
        const char *Name;
        QList<int> Contents;
        int Available;
        QList<int> Widths;
    } cases[] = {
        {"short names fit", {80, 60, 70, 75, 75}, 600, {80, 60, 70, 75, 75}},
        {"exactly fitting", {80, 60, 70, 75, 75}, 360, {80, 60, 70, 75, 75}},
        {"one long surname gives way alone", {80, 60, 400, 75, 75}, 500, {80, 60, 210, 75, 75}},
        {"two long names share what is left", {80, 300, 400, 75, 75}, 500, {80, 135, 135, 75, 75}},
        {"every column long", {300, 300, 300}, 600, {200, 200, 200}},
        {"no room", {80, 60}, 0, {0, 0}},
        {"no columns", {}, 100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<int> widths = TfrInternetList::FitColumnWidths(c.Contents, c.Available);
        EXPECT_EQ(widths, c.Widths);
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0), std::max(c.Available, 0));
    }
}

// The dialog opens wide enough for its columns, and no wider than the screen: a name longer than the
// screen is the one cut.
TEST_F(TOpenDialogTest, TheColumnsShowTheirContentsAndTheDialogOpensWideEnoughForThem)
{
    const QString file = Options->InternetPersonalDetailsFilename();
    QFile tpd(file);
    ASSERT_TRUE(tpd.open(QIODevice::ReadOnly));
    const QByteArray original = tpd.readAll();
    tpd.close();
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    const QString longer = QStringLiteral("Okonkwo-Smithson-Abernathy-Fairweather");
    const QString longest = QString(QStringLiteral("Okonkwo-Smithson ")).repeated(screenWidth / 40);
    for (const QString &name : {QStringLiteral("Smith"), longer, longest}) {
        SCOPED_TRACE(name.size());
        QByteArray changed = original;
        changed.replace("<familyname>Smith</familyname>", "<familyname>" + name.toUtf8() + "</familyname>");
        ASSERT_TRUE(tpd.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tpd.write(changed);
        tpd.close();
        auto dialog = TJarnForm::CreateForm<Tfopeninternet>();
        dialog->resize(640, 560);
        dialog->show();
        QTest::qWait(20);
        const TfrInternetRecordList &frame = *dialog->frRecordsSimple;
        const QList<int> contents = frame.ContentWidths();
        const int available = frame.lv->viewport()->width();
        EXPECT_LE(dialog->frameGeometry().width(), screenWidth);
        if (name != longest) {
            for (int column = 0; column < contents.size(); ++column)
                EXPECT_EQ(frame.lv->columnWidth(column), contents[column]) << column;
        } else {
            EXPECT_GE(dialog->width(), screenWidth - 60) << "as wide as the screen allows";
            EXPECT_LT(frame.lv->columnWidth(2), contents[2]) << "the longest name is cut";
            int total = 0;
            for (int column = 0; column < contents.size(); ++column)
                total += frame.lv->columnWidth(column);
            EXPECT_LE(total, available);
            EXPECT_EQ(frame.lv->columnWidth(0), contents[0]) << "the others show whole";
        }
        if (name == longer)
            dialog->grab().save(LookFolder() + QStringLiteral("open-dialog-long-name.png"));
        dialog->hide();
    }
}
