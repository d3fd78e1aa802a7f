#include "integration/ui/ufopenepr.h"

#include "foundation/ui/dateedit.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/ushowmessageandurl.h"
#include "support/recordbuilder.h"
#include "support/recordroundtrip.h"
#include "support_ui/eprstandintest.h"
#include "support_ui/typeddate.h"
#include "support_ui/windowtesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers every message popup with OK while it lives, keeping the messages' texts.
class TEPRPopups
{
public:
    TEPRPopups()
    {
        FLook.setInterval(5);
        QObject::connect(&FLook, &QTimer::timeout, [this] {
            if (auto *popup = qobject_cast<Tfshowmessageandurl *>(QApplication::activeModalWidget())) {
                Texts << popup->lmessage->text();
                popup->OK->click();
            }
        });
        FLook.start();
    }
    QStringList Texts;

private:
    QTimer FLook;
};

// The stand-in EPR with five plotted records under "7\" of its root, read at start-up as the options do.
class OpenEPRDialog : public TEPRStandInTest
{
protected:
    void SetUp() override
    {
        TEPRStandInTest::SetUp();
        Epr.Names("tblSetsConstrain", {"B set", "A set"});
        const QStringList qualities{"b", "C", "a", "B", "c"};
        for (int id = 1; id <= 5; ++id)
            Epr.Run(
                "insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, startdate, "
                "enddate, quality, plotted) values (?, ?, 'Ann', ?, '7\\', ?, '2024-03-04 00:00:00', "
                "'2024-03-18 00:00:00', ?, 1)",
                {id, QString("H%1").arg(id), QString("Lee%1").arg(id), QString("tdf%1").arg(id),
                 qualities[id - 1]});
        ASSERT_TRUE(QDir(Epr.Root()).mkpath("7"));
        RegisterEPRStandIn();
        Dialog = TJarnForm::CreateForm<TfOpenEPRRecord>();
    }
    void TearDown() override
    {
        Dialog.reset();
        TEPRStandInTest::TearDown();
    }

    void WriteRecord(int id, const std::unique_ptr<TSpirometryRecordContainer> &record)
    {
        QFile file(Epr.Root() + QString("7/tdf%1.TXF").arg(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SavedBytes(*record));
    }

    // Shows the dialog and runs work in it; work closes it or leaves it to Cancel.
    int Show(const std::function<void(TfOpenEPRRecord &)> &work)
    {
        WhenModal([&](QWidget *) {
            QApplication::processEvents();
            work(*Dialog);
            if (Dialog->isVisible())
                Dialog->btnCancel->click();
        });
        return Dialog->ShowModal();
    }

    static QList<int> ListedIds(const TfOpenEPRRecord &d)
    {
        QList<int> ids;
        for (int i = 0; i < d.lvPatients->topLevelItemCount(); ++i)
            ids << d.lvPatients->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return ids;
    }

    TEPRPopups Popups;
    TCachedForm<TfOpenEPRRecord> Dialog;
};

} // namespace

// Enter runs the page's search, not "Open"; the panel follows the page's kind; a header click sorts;
// "Open" with three of five rows chosen hands back their ids and files in list order.
TEST_F(OpenEPRDialog, SearchPanelsSortAndOpen)
{
    const int result = Show([this](TfOpenEPRRecord &d) {
        EXPECT_EQ(d.pcSearch->currentIndex(), 0);
        QStringList sets;
        for (int i = 0; i < d.cbDevSet->count(); ++i)
            sets << d.cbDevSet->itemText(i);
        EXPECT_EQ(sets, (QStringList{"", "A set", "B set"}));
        EXPECT_TRUE(d.pfilter->isVisible());
        EXPECT_FALSE(d.pfilterexplanation->isVisible());
        EXPECT_EQ(d.lvPatients->columnWidth(0), 0);
        EXPECT_EQ(d.lvPatients->columnWidth(1), 0);
        EXPECT_FALSE(d.actnSearchByID->isEnabled());
        d.edtPID->setText("h");
        QTest::keyClick(d.edtPID, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ListedIds(d), (QList<int>{1, 2, 3, 4, 5})) << "sorted by name";
        EXPECT_TRUE(d.isEnabled());
        EXPECT_FALSE(d.actnOpen->isEnabled());

        d.pcSearch->setCurrentIndex(10);
        EXPECT_FALSE(d.pfilter->isVisible());
        EXPECT_TRUE(d.pfilterexplanation->isVisible());
        EXPECT_FALSE(d.actnFilterReadingType->isEnabled()) << "no reading type ticked";

        QTest::mouseClick(d.lvPatients->header()->viewport(), Qt::LeftButton, {},
                          QPoint(d.lvPatients->header()->sectionViewportPosition(6) + 5, 5));
        EXPECT_EQ(ListedIds(d), (QList<int>{3, 1, 4, 2, 5}));
        for (const int row : {0, 2, 4})
            d.lvPatients->topLevelItem(row)->setSelected(true);
        EXPECT_TRUE(d.btnOpen->isEnabled());
        d.btnOpen->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Dialog->RecordIDs(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(Dialog->Filenames(),
              (QStringList{Epr.Root() + "7/tdf3.TXF", Epr.Root() + "7/tdf4.TXF", Epr.Root() + "7/tdf5.TXF"}));
    EXPECT_TRUE(Popups.Texts.isEmpty()) << Popups.Texts.join("; ").toStdString();
}

// A date typed into either box is taken by Enter in the box and by Go's shortcut, which leaves the focus in
// the box; text that is no date searches nothing, says why under the box and puts the focus back in it.
TEST_F(OpenEPRDialog, ATypedDateIsTakenOrTheSearchSaysWhyNot)
{
    const struct
    {
        bool To; // typed as the end rather than the start
        const char *Typed;
        const char *Finish; // "enter" or "shortcut" (Go's action, which takes no focus)
        bool Refused;
        QList<int> Found; // the records of 4 to 18 March 2024 that the search finds
        const char *Why;  // what the dialog says when it refuses
    } cases[] = {
        {false, "1/3/2024", "enter", false, {1, 2, 3, 4, 5}, ""},
        {true, "10.3.2024", "shortcut", false, {}, ""},
        {false, "5/3/24", "enter", false, {}, ""},
        {true,
         "31/2/2024",
         "enter",
         true,
         {},
         "\"31/2/2024\" is not a date.\nType it as 14/3/2025 (day/month/year)."},
        {false, "1/1/1800", "shortcut", true, {}, "\"1/1/1800\" is before 1900."},
    };
    Show([&cases](TfOpenEPRRecord &d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        for (int i = 0; i < d.pcSearch->count(); ++i)
            if (d.pcSearch->widget(i)->isAncestorOf(d.dtpFrom))
                d.pcSearch->setCurrentIndex(i);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.Typed) + " " + c.Finish);
            d.dtpFrom->setDate(QDate(1900, 1, 1));
            d.dtpTo->setDate(QDate(2999, 12, 31));
            d.lvPatients->clear();
            TDateEdit *box = c.To ? d.dtpTo : d.dtpFrom;
            QLabel *why = c.To ? d.lblToNotADate : d.lblFromNotADate;
            TypeDate(box, c.Typed);
            if (std::string(c.Finish) == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else
                d.actnSearchByDate->trigger();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(ListedIds(d), c.Found);
            EXPECT_EQ(why->isVisible(), c.Refused);
            if (!c.Refused)
                continue;
            EXPECT_TRUE(why->text().startsWith(QString::fromUtf8(c.Why))) << why->text().toStdString();
            EXPECT_TRUE(box->hasFocus()) << "back to the date to correct it";
            box->DropTypedText();
        }
    });
}

// The list searches write their tokens back one per line and merge by the list mode; a filter on an empty
// list is disabled; a filter reports a file it cannot read and drops the records that fail.
TEST_F(OpenEPRDialog, ListSearchesAndFilters)
{
    WriteRecord(1, TRecordBuilder().Weeks(2).Build());
    WriteRecord(2, TRecordBuilder().Days(3).Build());
    WriteRecord(4, TRecordBuilder().Weeks(1).Build());
    Show([this](TfOpenEPRRecord &d) {
        d.pcSearch->setCurrentIndex(7);
        d.mpidlist->setPlainText("H1, H2\n\nH4\tH1 nobody");
        d.actnpidlist->trigger();
        EXPECT_EQ(d.mpidlist->toPlainText(), "H1\nH2\nH4\nH1\nnobody");
        EXPECT_EQ(ListedIds(d), (QList<int>{1, 2, 4}));
        d.rbAddList->setChecked(true);
        d.mpidlist->setPlainText("H4 H5");
        d.actnpidlist->trigger();
        EXPECT_EQ(ListedIds(d), (QList<int>{1, 2, 4, 5}));

        d.pcSearch->setCurrentIndex(11);
        d.neNumReadings->setText("9");
        d.UpdateActions();
        ASSERT_TRUE(d.actnFilterNumReadings->isEnabled());
        d.actnFilterNumReadings->trigger();
        EXPECT_EQ(ListedIds(d), (QList<int>{1, 4}));
        ASSERT_EQ(Popups.Texts.size(), 1);
        EXPECT_TRUE(Popups.Texts[0].startsWith("Could not filter tdf5, error returned was: "))
            << Popups.Texts[0].toStdString();
        EXPECT_FALSE(d.pbProgress->isVisible());

        d.pcSearch->setCurrentIndex(0);
        d.rbNewList->setChecked(true);
        d.edtPID->setText("nobody");
        d.actnSearchByID->trigger();
        EXPECT_EQ(d.lvPatients->topLevelItemCount(), 0);
        d.UpdateActions();
        EXPECT_FALSE(d.actnFilterNumReadings->isEnabled());
        EXPECT_FALSE(d.actnOpen->isEnabled());
    });
}

// A database that fails: "Cannot connect to the database" where rows were to come in, the error where
// they were to go; the dialog stays usable.
TEST_F(OpenEPRDialog, ADatabaseThatFails)
{
    Show([this](TfOpenEPRRecord &d) {
        d.edtPID->setText("H");
        d.actnSearchByID->trigger();
        ASSERT_EQ(d.lvPatients->topLevelItemCount(), 5);
        Epr.Run("drop table tblMain");
        d.actnSearchByID->trigger();
        d.rbAndList->setChecked(true);
        d.actnSearchByID->trigger();
        ASSERT_EQ(Popups.Texts.size(), 2);
        EXPECT_EQ(Popups.Texts[0], "Cannot connect to the database");
        EXPECT_TRUE(Popups.Texts[1].contains("tblMain")) << Popups.Texts[1].toStdString();
        EXPECT_TRUE(d.isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
}

// The supplemental-information import's search: the file's records, chosen without showing the dialog,
// whatever list mode an earlier showing left.
TEST_F(OpenEPRDialog, FileStubSearch)
{
    Dialog->rbAddList->setChecked(true);
    Dialog->searchforfilestub("tdf1");
    Dialog->searchforfilestub(" tdf2 ");
    EXPECT_EQ(Dialog->RecordIDs(), QList<int>{2});
    Dialog.reset();

    TEPRFileSearch search;
    EXPECT_FALSE(search.UsingEPR());
    const QList<TEPRFile> files = search.SearchForFileStub(" tdf2 ");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].RecordID, 2);
    EXPECT_EQ(files[0].FileName, Epr.Root() + "7/tdf2.TXF");
    EXPECT_TRUE(search.SearchForFileStub("tdf9").isEmpty());
}
