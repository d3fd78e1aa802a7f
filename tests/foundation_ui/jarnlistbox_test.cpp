/*
 * Drives the list widgets and their helpers through real Qt events and compares signals,
 * selections and pixel heights with values worked out in the tests. The fixture shows a small list
 * of three rows, and its tests send mouse events to the list's viewport, because item rectangles
 * are in viewport coordinates. Tests of layout first wait until the widget is exposed or its popup
 * is open, since heights depend on the real width. The remaining tests cover an edit tied to a
 * list, check lists, wrapped items in lists and combo boxes, and saving and restoring of ticks and
 * values.
 */
#include "foundation/ui/jarnlistbox.h"

#include "foundation/sysutils.h"
#include "foundation/ui/jarnsysutils_listsavers.h"
#include "foundation/ui/multilinecombobox.h"
#include "foundation/ui/multilineitemdelegate.h"
#include "support_ui/windowtesting.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Delivers the event synchronously, so its effects can be checked on the next line. The held
// buttons are those down after the event: a press includes its own button, a release passes none,
// and a move has no button of its own but lists those still held.
void SendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               const QPoint &at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class JarnListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(200, 200);
        for (const char *text : {"Apple", "apricot", "Banana"})
            list.addItem(QString::fromLatin1(text));
        // The values 10, 20 and 30 are the items' objects, which the tests look up and read back
        // through the list.
        list.item(0)->setData(Qt::UserRole, 10);
        list.item(1)->setData(Qt::UserRole, 20);
        list.item(2)->setData(Qt::UserRole, 30);
        list.show();
        // Item rectangles are only dependable once the window has been laid out and shown, and
        // Inside relies on them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QPoint Inside(int row) const { return list.visualItemRect(list.item(row)).center(); }

    TJarnListBox list;
};

} // namespace

// The cases fit a distance that adds the horizontal and vertical moves. With a threshold of 4, a
// move of 3,2 makes 5 and drags, while 2,2 and 4,0 both make exactly 4 and still count as clicks.
// The signs do not matter: -3,2 is also 5. A straight-line distance would give about 3.6 for 3,2
// and start no drag.
TEST_F(JarnListBoxTest, ADragStartsBeyondTheThresholdAndAClickStaysOnOneItem)
{
    list.setDragThreshold(4);
    const struct
    {
        Qt::MouseButton button;
        QPoint move;
        bool drag;
        bool click;
    } cases[] = {
        {Qt::LeftButton, {3, 2}, true, false},   {Qt::LeftButton, {2, 2}, false, true},
        {Qt::LeftButton, {4, 0}, false, true},   {Qt::LeftButton, {0, 0}, false, true},
        {Qt::RightButton, {-3, 2}, true, false}, {Qt::RightButton, {0, 0}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.button == Qt::LeftButton ? "left " : "right ") << c.move.x() << "," << c.move.y());
        // The spies are made anew in each round, so every count starts at zero.
        QSignalSpy leftDrag(&list, &TJarnListBox::StartLeftDrag);
        QSignalSpy rightDrag(&list, &TJarnListBox::StartRightDrag);
        QSignalSpy leftClick(&list, &TJarnListBox::LeftItemMouseClick);
        QSignalSpy rightClick(&list, &TJarnListBox::RightItemMouseClick);
        const QPoint from = Inside(1);
        SendMouse(list.viewport(), QEvent::MouseButtonPress, c.button, c.button, from);
        SendMouse(list.viewport(), QEvent::MouseMove, Qt::NoButton, c.button, from + c.move);
        SendMouse(list.viewport(), QEvent::MouseButtonRelease, c.button, Qt::NoButton, from + c.move);
        const bool left = c.button == Qt::LeftButton;
        EXPECT_EQ((left ? leftDrag : rightDrag).size(), c.drag ? 1 : 0);
        EXPECT_EQ((left ? leftClick : rightClick).size(), c.click ? 1 : 0);
        // The signals of the other button must stay silent whether the round was a drag or a
        // click.
        EXPECT_EQ((left ? rightDrag : leftDrag).size(), 0);
        EXPECT_EQ((left ? rightClick : leftClick).size(), 0);
    }
}

TEST_F(JarnListBoxTest, PressingOnOneItemAndReleasingOnAnotherIsNoClick)
{
    QSignalSpy clicks(&list, &TJarnListBox::LeftItemMouseClick);
    // No move inside a list of 200 by 200 pixels reaches 1000, so a drag cannot be the reason why
    // the click is absent.
    list.setDragThreshold(1000);
    SendMouse(list.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Inside(0));
    SendMouse(list.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Inside(2));
    SendMouse(list.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Inside(2));
    EXPECT_EQ(clicks.size(), 0);
    // This point is near the bottom edge, under the last of the three short rows.
    SendMouse(list.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 190));
    SendMouse(list.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(5, 190));
    EXPECT_EQ(clicks.size(), 0) << "below the items there is no item to click";
}

TEST_F(JarnListBoxTest, TheDeleteKeyAndTheItemsObjects)
{
    QSignalSpy deletes(&list, &TJarnListBox::DeletePressed);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_A);
    EXPECT_EQ(deletes.size(), 1);

    // The search runs from the top and gives the first row that satisfies the test: of 10, 20 and
    // 30, the first above 15 is in row 1. When none fits, the answer is -1.
    EXPECT_EQ(list.IndexOfObjectValue([](const QVariant &object) { return object.toInt() > 15; }), 1);
    EXPECT_EQ(list.IndexOfObjectValue([](const QVariant &object) { return object.toInt() > 99; }), -1);
    list.setCurrentRow(2);
    EXPECT_EQ(list.CurrentObject().toInt(), 30);
    EXPECT_EQ(list.CurrentItem(), "Banana");
    // Two rows have to be selected together below, and the selection left by setCurrentRow has to
    // go before the empty case is checked.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.clearSelection();
    EXPECT_EQ(list.FirstSelected(), -1);
    // Row 2 is selected before row 0 on purpose: the results must follow the order of the rows,
    // not the order of selecting.
    list.item(2)->setSelected(true);
    list.item(0)->setSelected(true);
    EXPECT_EQ(list.FirstSelected(), 0);
    QStringList texts;
    list.CopySelected(texts);
    EXPECT_EQ(texts, QStringList({"Apple", "Banana"}));
    QList<TListEntry> entries;
    list.CopySelectedWithObjects(entries);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].Object.toInt(), 30);
}

TEST_F(JarnListBoxTest, ACutOffItemShowsItsTextAsTheHint)
{
    list.addItem(QString(200, QLatin1Char('W')));
    // Lays out the new row at once, so that its rectangle is known before the text is measured and
    // the mouse is moved there.
    list.doItemsLayout();
    list.setAutoChangeHint(true);
    EXPECT_TRUE(list.GetTextFits(0));
    EXPECT_FALSE(list.GetTextFits(3));
    // A move with no button held is plain hovering. Moving on to a row whose text fits must clear
    // the hint again, or the long text would stay up over the wrong item.
    SendMouse(list.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Inside(3));
    EXPECT_EQ(list.toolTip(), list.item(3)->text());
    SendMouse(list.viewport(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Inside(0));
    EXPECT_TRUE(list.toolTip().isEmpty());
}

TEST_F(JarnListBoxTest, TheEditFindsTheFirstItemBeginningWithItsTextAndFollowsTheList)
{
    TEditForList edit;
    // The link is set in both directions: the edit needs the list to search it, and the list needs
    // the edit to hand over the text of a clicked item.
    edit.setListBox(&list);
    list.setEditForList(&edit);
    // Letter case is ignored and the topmost match wins, so "ap" stops at Apple although apricot
    // fits too. An empty text begins every item and gives row 0, while a text without a match
    // leaves no current row.
    const struct
    {
        const char *typed;
        int current;
    } cases[] = {{"ap", 0}, {"APR", 1}, {"b", 2}, {"", 0}, {"x", -1}};
    for (const auto &c : cases) {
        edit.setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(list.currentRow(), c.current) << '"' << c.typed << '"';
        EXPECT_EQ(edit.text(), c.typed) << "the search leaves the typed text alone";
    }
    // Here the whole text has to match, though still in any letter case: "banan" is enough for the
    // search but not for this check.
    edit.setText(QStringLiteral("banana"));
    EXPECT_TRUE(edit.IsTextInList());
    edit.setText(QStringLiteral("banan"));
    EXPECT_FALSE(edit.IsTextInList());

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Inside(1));
    EXPECT_EQ(edit.text(), "apricot") << "a click takes the item's text";
    EXPECT_EQ(list.currentRow(), 1);
}

TEST(TEditForList, RaisesWithoutAList)
{
    TEditForList edit;
    // Typing must work without a list, which is why this call stands outside the try block. Only
    // the four calls below are expected to raise.
    edit.setText(QStringLiteral("a"));
    for (const std::function<void()> &call : std::initializer_list<std::function<void()>>{
             [&] { edit.SelectMatchingInList(); }, [&] { edit.FindInList(QStringLiteral("a")); },
             [&] { edit.IsTextInList(); }, [&] { edit.SyncWithListBox(); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), "ListBox has not been assigned");
        }
    }
    {
        TJarnListBox list;
        edit.setListBox(&list);
    }
    EXPECT_THROW(edit.FindInList(QStringLiteral("a")), Exception) << "a list that went is no list";
}

TEST(TJarnCheckListBox, ListsItsTickedItemsInOneListRefilled)
{
    TJarnCheckListBox list;
    list.AddItem(QStringLiteral("Wheat flour"), 1, Qt::Checked);
    list.AddItem(QStringLiteral("Isocyanates"), 2);
    list.AddItem(QStringLiteral("Latex"), 3, Qt::Checked);
    // The returned list belongs to the check list box and is filled again by each call, so a kept
    // pointer shows new contents later. The second call is therefore needed before the size of 3
    // is read. A caller who wants to keep the old entries must copy them.
    const QList<TListEntry> *first = &list.CheckedItems();
    ASSERT_EQ(first->size(), 2);
    EXPECT_EQ(first->at(1).Text, "Latex");
    EXPECT_EQ(first->at(1).Object.toInt(), 3);
    list.item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(&list.CheckedItems(), first);
    EXPECT_EQ(first->size(), 3);
    // Ticks and selection are separate: three items are ticked here, yet none is selected.
    EXPECT_FALSE(list.AnySelected());
    list.item(0)->setSelected(true);
    EXPECT_TRUE(list.AnySelected());
    // Despite its name, this also takes away the ticks, as the empty list shows.
    list.DeSelectAll();
    EXPECT_TRUE(list.CheckedItems().isEmpty());
    EXPECT_EQ(list.IndexOfObjectValue([](const QVariant &object) { return object.toInt() == 2; }), 1);
}

TEST(MultiLineItems, AreAsTallAsTheirWrappedTextAndFollowTheWidth)
{
    const QString text =
        QStringLiteral("Works with flour and enzymes in a large industrial bakery on night shifts");
    TJarnListBox list;
    TJarnCheckListBox checks;
    list.addItem(text);
    list.addItem(QStringLiteral("Short"));
    checks.AddItem(text);
    for (TJarnListBoxBase *box :
         {static_cast<TJarnListBoxBase *>(&list), static_cast<TJarnListBoxBase *>(&checks)}) {
        box->setMultiline(true);
        box->resize(160, 300);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const bool checkable = box == &checks;
        // Works out the height independently of the view: the text is wrapped into the width that
        // the delegate reports, and 2 pixels are added to the wrapped height. The current viewport
        // width is read on each call, so the same lambda serves every size.
        const auto expectedHeight = [&](int row) {
            const int width = TMultiLineItemDelegate::TextWidth(box->viewport()->width(), checkable, box);
            return box->fontMetrics()
                       .boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, box->item(row)->text())
                       .height() +
                   2;
        };
        // At every width, the text wraps into the list's width less 4 and, with a check box, less that.
        for (int width = 120; width <= 320; width += 5) {
            box->resize(width, 300);
            // The new layout may wait for the event loop, so events are processed before the
            // height is read.
            QCoreApplication::processEvents();
            ASSERT_EQ(box->visualItemRect(box->item(0)).height(), expectedHeight(0))
                << "list width " << width;
        }
        box->resize(160, 300);
        QCoreApplication::processEvents();
        const int narrow = box->visualItemRect(box->item(0)).height();
        EXPECT_EQ(narrow, expectedHeight(0));
        EXPECT_GE(narrow, 3 * box->fontMetrics().height()) << "wraps over several lines";
        box->resize(600, 300);
        QCoreApplication::processEvents();
        const int wide = box->visualItemRect(box->item(0)).height();
        EXPECT_EQ(wide, expectedHeight(0));
        EXPECT_LT(wide, narrow) << "laid out again when the width changes";
    }
    // The list is 600 wide by now, and the short text takes one line plus the 2 extra pixels.
    EXPECT_EQ(list.visualItemRect(list.item(1)).height(), list.fontMetrics().height() + 2);
}

TEST(MultiLineItems, ACheckBoxOfAWrappedItemTicksWithAClick)
{
    TJarnCheckListBox checks;
    checks.setMultiline(true);
    checks.AddItem(QStringLiteral("Works with flour and enzymes in a large industrial bakery"));
    checks.resize(160, 200);
    checks.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&checks));
    const QRect item = checks.visualItemRect(checks.item(0));
    // The indicator is taken to be square, so its width gives the middle in both directions. At 13
    // pixels, half is 6 and the click lands 8 to the right of and 7 below the item's corner.
    const int box = checks.style()->pixelMetric(QStyle::PM_IndicatorWidth);
    QTest::mouseClick(checks.viewport(), Qt::LeftButton, {},
                      item.topLeft() + QPoint(2 + box / 2, 1 + box / 2));
    EXPECT_EQ(checks.item(0)->checkState(), Qt::Checked);
}

TEST(TMultiLineComboBox, WrapsItsItemsIntoTheDropDownWidth)
{
    TMultiLineComboBox combo;
    combo.resize(120, 24);
    // The popup takes the larger of this width and the box's own: 160 against 120 here, and 300
    // against 160 after the box is widened below.
    combo.setDropDownWidth(160);
    combo.addItem(QStringLiteral("Asthma worsened by exposure to isocyanate paints at work"));
    combo.addItem(QStringLiteral("None"));
    combo.show();
    combo.showPopup();
    QAbstractItemView *view = combo.view();
    EXPECT_GE(view->width(), 160);
    const int width = TMultiLineItemDelegate::TextWidth(160, false, view);
    const int expected = view->fontMetrics()
                             .boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, combo.itemText(0))
                             .height() +
                         2;
    EXPECT_EQ(view->visualRect(combo.model()->index(0, 0)).height(), expected);
    // Makes sure that the text really wraps, as a single line would pass the height check without
    // proving anything.
    EXPECT_GT(expected, 2 * view->fontMetrics().height());
    combo.hidePopup();

    combo.resize(300, 24);
    combo.showPopup();
    EXPECT_GE(combo.view()->width(), 300) << "never narrower than the box";
    const int wide = TMultiLineItemDelegate::TextWidth(300, false, view);
    EXPECT_EQ(
        view->visualRect(combo.model()->index(0, 0)).height(),
        view->fontMetrics().boundingRect(QRect(0, 0, wide, 0), Qt::TextWordWrap, combo.itemText(0)).height() +
            2);
    combo.hidePopup();
}

TEST(ListSavers, PutBackTheTicksByTextAndTheValuesByKey)
{
    TJarnCheckListBox box;
    for (const char *text : {"Flour", "Latex", "Wood dust"})
        box.AddItem(QString::fromLatin1(text));
    box.item(0)->setCheckState(Qt::Checked);
    // Remembers Flour as ticked, and Latex and Wood dust as not ticked.
    const TCheckListBoxStates states = SaveCheckListBoxStates(box);
    box.clear();
    // The items come back in another order and all ticked, so restoring has to match them by text
    // and must also remove a tick, as for Wood dust.
    for (const char *text : {"Wood dust", "FLOUR", "Glue"})
        box.AddItem(QString::fromLatin1(text), QVariant(), Qt::Checked);
    RestoreCheckListBoxStates(box, Qt::PartiallyChecked, states);
    EXPECT_EQ(box.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(box.item(1)->checkState(), Qt::Checked) << "found whatever its letter case";
    EXPECT_EQ(box.item(2)->checkState(), Qt::PartiallyChecked) << "not remembered: the given state";

    QTableWidget editor(2, 2);
    editor.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Occupation")));
    editor.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Baker")));
    // This row gets no value cell, so item(1, 1) is null when the values are saved. After
    // restoring, the cell exists with an empty text, which the check below relies on.
    editor.setItem(1, 0, new QTableWidgetItem(QStringLiteral("Site")));
    const TValueListEditorValues values = SaveValueListEditorValues(editor);
    editor.item(0, 1)->setText(QStringLiteral("Nurse"));
    // The row is added after saving, so its key is not among the saved values and its own value
    // must survive.
    editor.setRowCount(3);
    editor.setItem(2, 0, new QTableWidgetItem(QStringLiteral("Shift")));
    editor.setItem(2, 1, new QTableWidgetItem(QStringLiteral("Night")));
    RestoreValueListEditorValues(editor, values);
    EXPECT_EQ(editor.item(0, 1)->text(), "Baker");
    EXPECT_EQ(editor.item(1, 1)->text(), "");
    EXPECT_EQ(editor.item(2, 1)->text(), "Night");
}
