/*
 * Drives a TMRUFileListMenu that sits on a TMRUFileList and places its entries at the end of an
 * ordinary QMenu. Files enter through FileClosed, the menu is rebuilt from the list, and the tests
 * read the result back as captions or trigger the entries and watch the signals. The entries
 * appear once setActionClient names a menu and no BeginUpdates is open. The list is built on a
 * TProgramInformation store, which also sets how many files are kept.
 */
#include "foundation/ui/mrufilelist_menu.h"

#include "foundation/mrufilelist.h"
#include "foundation/uregistry.h"
#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MRUFileListMenuTest : public TSettingsFolderTest
{
protected:
    // The entries are not attached to the menu here, so that a test can choose whether files are
    // closed before or after setActionClient. The two actions added first stand for a menu's own
    // content, which must survive every rebuild.
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        store = std::make_unique<TProgramInformation>();
        list = std::make_unique<TMRUFileList>(*store);
        menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("&Open"));
        menu->addAction(QStringLiteral("&Save"));
        items = std::make_unique<TMRUFileListMenu>(*list);
    }

    // Flattens the menu to strings, with "-" for a separator, so that order and separator count
    // can be compared in one step.
    QStringList Captions() const
    {
        QStringList captions;
        for (const QAction *action : menu->actions())
            captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }

    // Declaration order matters: members are destroyed from the last to the first, so the entries
    // go before the menu and the list, and the list before its store.
    std::unique_ptr<TProgramInformation> store;
    std::unique_ptr<TMRUFileList> list;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<TMRUFileListMenu> items;
};

} // namespace

TEST(TMRUFileListMenu, CaptionsNumberTheFirstTenAndShowAnAmpersandAsItIs)
{
    EXPECT_EQ(TMRUFileListMenu::ItemCaption(0, "/data/a.txf"), "&0 /data/a.txf");
    EXPECT_EQ(TMRUFileListMenu::ItemCaption(9, "/data/b.txf"), "&9 /data/b.txf");
    EXPECT_EQ(TMRUFileListMenu::ItemCaption(10, "/data/c.txf"), "/data/c.txf");
    EXPECT_EQ(TMRUFileListMenu::ItemCaption(1, "/data/Smith & Jones.txf"), "&1 /data/Smith && Jones.txf");
}

TEST_F(MRUFileListMenuTest, ShowsTheNewestFilesAfterOneSeparatorAndMoreForTheRest)
{
    items->BeginUpdates();
    // Counting down makes f1 the newest, so it gets number 0. Twelve files against a limit of ten
    // drop f12 and f11.
    for (int i = 12; i >= 1; --i)
        items->FileClosed(QStringLiteral("/data/f%1.txf").arg(i));
    items->setActionClient(menu.get());
    EXPECT_EQ(Captions(), QStringList({"&Open", "&Save"})) << "nothing is built while updates are open";
    items->EndUpdates();
    const QStringList expected = {"&Open",           "&Save",           "-",
                                  "&0 /data/f1.txf", "&1 /data/f2.txf", "&2 /data/f3.txf",
                                  "&3 /data/f4.txf", "&More ...."};
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(list->Files().size(), 10) << "trimmed to the store count";

    items->FileClosed(QStringLiteral("/data/f3.txf"));
    items->setMaxMRUDisplayCount(4);
    EXPECT_EQ(Captions().count("-"), 1) << "rebuilt without a second separator";
    // Positions 0 to 2 hold Open, Save and the separator, so 3 is the newest file. Closing f3
    // again moved it there from third place.
    EXPECT_EQ(Captions().at(3), "&0 /data/f3.txf");

    items->setMaxMRUDisplayCount(11);
    EXPECT_FALSE(Captions().contains("&More ....")) << "all ten are shown";
    items->setActionClient(nullptr);
    EXPECT_EQ(Captions(), QStringList({"&Open", "&Save"}));
}

TEST_F(MRUFileListMenuTest, AnEmptyMenuGetsNoSeparator)
{
    // This menu is local and is destroyed before the fixture's entries, which must cope with that.
    QMenu empty;
    items->FileClosed(QStringLiteral("/data/a.txf"));
    items->setActionClient(&empty);
    ASSERT_EQ(empty.actions().size(), 1);
    EXPECT_EQ(empty.actions().first()->text(), "&0 /data/a.txf");
}

TEST_F(MRUFileListMenuTest, AnItemOpensItsOwnFileWhateverItsCaption)
{
    items->setActionClient(menu.get());
    items->FileClosed(QStringLiteral("/data/Smith & Jones.txf"));
    items->FileClosed(QStringLiteral("/data/b.txf"));
    QSignalSpy clicked(items.get(), &TMRUFileListMenu::MRUFileClicked);
    // Position 0 is the separator and 1 is b.txf, the newest, so 2 is the Smith file. Its new
    // caption shows that the path is not read back from the text.
    QAction *second = items->Actions().at(2);
    second->setText(QStringLiteral("changed by someone"));
    second->trigger();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().toString(), "/data/Smith & Jones.txf");
}

TEST_F(MRUFileListMenuTest, TheMoreDialogListsEveryFileAndHandsBackThoseSelected)
{
    for (int i = 6; i >= 1; --i)
        items->FileClosed(QStringLiteral("/data/f%1.txf").arg(i));
    items->setActionClient(menu.get());
    QSignalSpy picked(items.get(), &TMRUFileListMenu::MRUFilesClicked);

    // The handler is set first because the trigger returns only after the dialog closes.
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfMRUFileListMoreDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Please select the files you wish to open ...");
        ASSERT_EQ(dialog->FileListBox->count(), 6) << "all of them, not only those beyond the menu";
        EXPECT_TRUE(dialog->FileListBox->item(0)->isSelected()) << "the first comes selected";
        dialog->FileListBox->item(4)->setSelected(true);
        dialog->accept();
    });
    items->Actions().last()->trigger();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toStringList(), QStringList({"/data/f1.txf", "/data/f5.txf"}));

    WhenModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    items->Actions().last()->trigger();
    EXPECT_EQ(picked.size(), 1) << "cancelled";

    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfMRUFileListMoreDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        QListWidget *files = dialog->FileListBox;
        // Item rectangles are in viewport coordinates, so the clicks go to the viewport. The
        // single click replaces the preselected first row, and the double click must close the
        // dialog itself, since nothing here calls accept.
        const QRect third = files->visualItemRect(files->item(2));
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, third.center());
    });
    items->Actions().last()->trigger();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked.last().first().toStringList(), QStringList({"/data/f3.txf"})) << "a double click opens";
}

TEST_F(MRUFileListMenuTest, AMenuThatGoesFirstLeavesTheItemsSafe)
{
    items->setActionClient(menu.get());
    items->FileClosed(QStringLiteral("/data/a.txf"));
    // Deleting the menu must also empty the action list. The later FileClosed and the final reset
    // then run without a menu to touch.
    menu.reset();
    items->FileClosed(QStringLiteral("/data/b.txf"));
    EXPECT_TRUE(items->Actions().isEmpty());
    items.reset();
}
