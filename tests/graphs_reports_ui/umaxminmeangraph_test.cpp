// The daily window: the day selection with the mouse's modifiers, the
// statistics and comments of the selection, and the date ranges it suggests, on
// a hand-built record; its Copy beside a memo's text; what a change repaints of the memos.

#include "analysis/ucalcobjects.h"
#include "foundation/brackets.h"
#include "foundation/jarntypedlists.h"
#include "graphs_reports/ui/udrawmaxminmeangraph_screen.h"
#include "graphs_reports/ui/umaxminmeangraph.h"
#include "graphtesting.h"
#include "shellwindowtesting.h"
#include "support/paintcount.h"
#include "support_ui/windowtesting.h"

#include <QBackingStore>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Fourteen days of four readings, a comment on the third and fourth.
class DailyWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show([](int day, int hour) { return 420.0F + day % 7 * 5 + hour; });
    }
    // The window on a new record of the readings, with a comment on days 2 and 3.
    void Show(const std::function<float(int day, int hour)> &value)
    {
        if (Daily)
            Daily->close();
        TRecordBuilder builder;
        builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
        ReadingDays(builder, 14, {8, 12, 16, 20}, value);
        builder.Comment(QStringLiteral("A cold"), At(2, 9), At(3, 9));
        Window->setCurrentRecord(Open(builder.Build()));
        Daily = new TMaxMinMeanGraph;
        Window->MDIArea()->addSubWindow(Daily);
        Daily->SetSerialSpirometryRecord(Window->GetCurrentRecord());
        Daily->show();
        Settle();
        ASSERT_TRUE(Daily->AllOk());
    }
    QStringList Suggestions() const
    {
        TJarnDateRangeListContainer ranges;
        Daily->SuggestDateRanges(*ranges.Editable());
        QStringList texts;
        for (int i = 0; i < ranges.Locked()->Count(); ++i)
            texts << ranges.Locked()->getDateRangeReadOnly(i)->Description();
        return texts;
    }
    QStringList Statistics() const { return Daily->DataMemo()->toPlainText().split(u'\n'); }

    QPointer<TMaxMinMeanGraph> Daily;
};

} // namespace

TEST_F(DailyWindowTest, SelectionStatisticsCommentsAndSuggestions)
{
    const int days = Daily->Selection().Count();
    ASSERT_GE(days, 10);
    EXPECT_EQ(Statistics().mid(0, 2), (QStringList{"Showing data for entire", "record"}));
    const QStringList whole = Statistics();
    const qsizetype scores = whole.indexOf("Selected Day Scores ");
    ASSERT_GE(scores, 0);
    const QRegularExpression labelled(QStringLiteral("^ [A-Za-z0-9 .-]{19}-?\\d+\\.?\\d*$"));
    for (qsizetype i = scores + 1; i <= scores + 7; ++i)
        EXPECT_TRUE(labelled.match(whole[i]).hasMatch())
            << "a 20-character label and a value: " << whole[i].toStdString();
    EXPECT_TRUE(whole[scores + 1].startsWith(" All complexes      "));
    EXPECT_TRUE(whole[scores + 7].startsWith(" Rest - work        "));
    EXPECT_EQ(Daily->CommentsMemo()->toPlainText(), "A cold") << "the whole record's comments";

    Daily->ClickDay(2, Qt::NoModifier);
    Daily->ClickDay(4, Qt::ShiftModifier);
    EXPECT_EQ(Statistics()[0], "Showing data for 3 days");
    EXPECT_EQ(Daily->CommentsMemo()->toPlainText(), "A cold");
    Daily->ClickDay(8, Qt::NoModifier);
    EXPECT_EQ(Daily->CommentsMemo()->toPlainText(), "There are no comments for the selected days");
    Daily->ClickDay(9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Daily->Selection().Runs(), (std::vector<std::pair<int, int>>{{8, 8}}))
        << "Ctrl+Shift changes nothing";

    // Two runs give two ranges, then the whole record.
    Daily->ClickDay(1, Qt::ControlModifier);
    QStringList suggested = Suggestions();
    ASSERT_EQ(suggested.size(), 3);
    EXPECT_TRUE(suggested[0].startsWith("Selected Days  (")) << suggested[0].toStdString();
    EXPECT_TRUE(suggested[1].startsWith("Selected Days 2 (")) << suggested[1].toStdString();
    EXPECT_TRUE(suggested[2].startsWith("Whole Record ("));

    // Every day selected suggests no selected range.
    Daily->ClickDay(0, Qt::NoModifier);
    Daily->ClickDay(days - 1, Qt::ShiftModifier);
    EXPECT_EQ(Daily->Selection().Runs(), (std::vector<std::pair<int, int>>{{0, days - 1}}));
    suggested = Suggestions();
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_TRUE(suggested[0].startsWith("Whole Record ("));
    // A run that ends on the last day counts when not every day is selected.
    Daily->ClickDay(0, Qt::ControlModifier);
    EXPECT_EQ(Suggestions().size(), 2);
}

TEST_F(DailyWindowTest, ListsDigitsChosenMoreThanAQuarterOfTheTimeAsPercentages)
{
    // Every reading's tens digit is 3; the ones digits 1 to 4 a quarter each.
    Show([](int, int hour) { return 430.0F + float(hour / 4 - 1); });
    const QStringList lines = Statistics();
    const qsizetype tens = lines.indexOf("Tens Number Frequency");
    ASSERT_GE(tens, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[tens + 1], " 3      100.00");
    EXPECT_FALSE(lines.contains("Ones Number Frequency")) << "25 % is not above 25 %";
}

TEST_F(DailyWindowTest, EditCopyInAMemoWithSelectedTextCopiesTheText)
{
    Window->activateWindow();
    Window->MDIArea()->setActiveSubWindow(Daily);
    QPlainTextEdit &memo = *Daily->DataMemo();
    memo.setFocus();
    QTextCursor cursor = memo.textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    Settle();
    Window->UpdateActions();
    ASSERT_TRUE(Window->EditCopy1->isEnabled());
    EXPECT_FALSE(Window->EditCut1->isEnabled()) << "the memo is read-only";
    Window->EditCopy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Showing");
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasImage());

    // Without a selection the chart is copied.
    memo.moveCursor(QTextCursor::Start);
    Window->EditCopy1->trigger();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/svg+xml")));
}

// A change of the record that leaves the statistics as they are repaints nothing of their memo (hiding and
// showing it while it is filled would repaint its whole column); the memo still goes back to its start and
// gives up the focus as hiding it does, the comments memo drops its selection as setting its text does, and
// the window shows what a fresh paint shows.
TEST_F(DailyWindowTest, AChangeThatLeavesTheStatisticsAsTheyAreRepaintsNothingOfTheirMemo)
{
    Window->activateWindow();
    Window->MDIArea()->setActiveSubWindow(Daily);
    QPlainTextEdit &memo = *Daily->DataMemo();
    QPlainTextEdit &comments = *Daily->CommentsMemo();
    TSpirometryRecord &record = *Window->GetCurrentRecord()->Editable();
    int reading = 0;
    while (!Window->GetCurrentRecord()->Locked()->Timeline()->getSpirometryReadOnly(reading)->IsReading())
        ++reading;
    const float first = record.Timeline()->getReading(reading)->getValue(ortPEF);
    // A blink of the caret of the focused memo would paint it, and the window, between the looks.
    const TSteadyCaret caret;
    Settle();
    TPaintCount paints;
    memo.installEventFilter(&paints);
    memo.viewport()->installEventFilter(&paints);
    struct TCase
    {
        const char *What;
        std::function<void()> Before;
        float Value;
        bool SameText;
        bool Paints;
        bool Focused = false;
    };
    const TCase cases[] = {
        {"a reading nudged", [] {}, first - 0.01F, true, false},
        {"a reading changed", [] {}, first + 200, false, true},
        {"nudged, the memo scrolled down",
         [&] { memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum()); }, first + 199.99F,
         true, true},
        {"nudged, the memo holding the focus", [&] { memo.setFocus(); }, first + 199.98F, true, true, true},
        {"nudged, a comment's word selected",
         [&] {
             QTextCursor cursor = comments.textCursor();
             cursor.setPosition(2);
             cursor.setPosition(6, QTextCursor::KeepAnchor);
             comments.setTextCursor(cursor);
         },
         first + 199.97F, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        c.Before();
        Settle();
        ASSERT_EQ(memo.hasFocus(), c.Focused);
        const QString shown = memo.toPlainText();
        paints.Count = 0;
        {
            const TUpdateBracket updates(record);
            record.Timeline()->getReading(reading)->setValue(ortPEF, c.Value);
        }
        Settle();
        EXPECT_EQ(memo.toPlainText() == shown, c.SameText);
        EXPECT_EQ(paints.Count > 0, c.Paints);
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
        EXPECT_EQ(memo.textCursor().position(), 0);
        EXPECT_FALSE(memo.hasFocus()) << "hiding the memo moves the focus on";
        EXPECT_FALSE(comments.textCursor().hasSelection());
        EXPECT_EQ(comments.toPlainText(), "A cold");
        const auto *screen = dynamic_cast<const QImage *>(Window->backingStore()->paintDevice());
        ASSERT_NE(screen, nullptr);
        // Below the title bar's rounded corners, which show the area behind the window.
        const QRect below(0, 5, Daily->width(), Daily->height() - 5);
        EXPECT_EQ(screen->copy(below.translated(Daily->mapTo(Window.get(), QPoint(0, 0))))
                      .convertToFormat(QImage::Format_RGB32),
                  Daily->grab(below).toImage().convertToFormat(QImage::Format_RGB32));
    }
}

// The statistics keep the rows whose figures are unchanged and make the others again, and are made only
// while they are shown: after a run of edits, some of them while full screen hides the statistics, the
// window reads as a window opened fresh on the record does.
TEST_F(DailyWindowTest, StatisticsAfterARunOfEditsReadAsAFreshWindowsDo)
{
    TRecordBuilder builder;
    builder.Patient(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("A1"));
    builder.Weeks(5);
    TSpirometryRecordContainer *record = Open(builder.Build());
    Window->setCurrentRecord(record);
    Daily->SetSerialSpirometryRecord(record);
    Settle();
    ASSERT_TRUE(Daily->AllOk());
    const auto fresh = [&] {
        QPointer<TMaxMinMeanGraph> other = new TMaxMinMeanGraph;
        Window->MDIArea()->addSubWindow(other);
        other->SetSerialSpirometryRecord(record);
        other->show();
        Settle();
        const QString text = other->DataMemo()->toPlainText();
        other->close();
        delete other;
        return text.split(u'\n');
    };
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    const auto nthReading = [&timeline](int n) { return NthReading(timeline, n); };
    const auto setReading = [&](int n, float value) {
        const TUpdateBracket updates(*record->Editable());
        record->Editable()->Timeline()->getReading(nthReading(n))->setValue(ortPEF, value);
    };
    const QStringList first = Statistics();
    ASSERT_TRUE(first.contains(QStringLiteral("Period  Min,  Mean, Max"))) << first.join(u'\n').toStdString();

    setReading(20, 380);
    Settle();
    EXPECT_NE(Statistics(), first);
    EXPECT_EQ(Statistics(), fresh()) << "one period's figures changed";
    setReading(60, 610.5F);
    setReading(61, 200);
    Settle();
    EXPECT_EQ(Statistics(), fresh()) << "two readings of another period";
    record->Editable()->Timeline()->Delete(nthReading(3));
    Settle();
    EXPECT_EQ(Statistics(), fresh()) << "a reading deleted";

    Daily->MaximiseUsableArea(true);
    const QStringList hidden = Statistics();
    setReading(90, 300);
    Settle();
    EXPECT_EQ(Statistics(), hidden) << "nothing is made while full screen hides the statistics";
    Daily->MaximiseUsableArea(false);
    EXPECT_NE(Statistics(), hidden);
    EXPECT_EQ(Statistics(), fresh()) << "made as the statistics show again";
}

// The chart measures its days' letters once for each calculation it is given: after a run of edits that
// add letters to days and take them away, it paints as the chart of a window opened fresh on the record.
TEST_F(DailyWindowTest, TheChartAfterARunOfEditsPaintsAsAFreshWindowsDoes)
{
    TSpirometryRecordContainer *record = Window->GetCurrentRecord();
    const auto chart = [](TMaxMinMeanGraph &window) {
        return window.Drawer().GraphPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [&] {
        QPointer<TMaxMinMeanGraph> other = new TMaxMinMeanGraph;
        Window->MDIArea()->addSubWindow(other);
        other->SetSerialSpirometryRecord(record);
        other->show();
        other->resize(Daily->size());
        Settle();
        const QImage image = chart(*other);
        other->close();
        delete other;
        return image;
    };
    const TSpirometryListReadOnly &timeline = *record->Locked()->Timeline();
    const auto setReading = [&](int n, float value) {
        const TUpdateBracket updates(*record->Editable());
        record->Editable()->Timeline()->getReading(NthReading(timeline, n))->setValue(ortPEF, value);
    };
    // The comments' panel may take a few pixels more of the window's width after a change: the charts
    // are compared as far as both show.
    const auto paintsAsFresh = [&](const char *what) {
        const QImage shown = chart(*Daily);
        const QImage opened = fresh();
        ASSERT_EQ(shown.height(), opened.height()) << what;
        const int width = std::min(shown.width(), opened.width());
        EXPECT_GT(width, Daily->Drawer().YScaleWidth() + 14 * Daily->Drawer().HalfCM()) << what;
        EXPECT_EQ(shown.copy(0, 0, width, shown.height()), opened.copy(0, 0, width, opened.height())) << what;
    };
    const QImage first = chart(*Daily);
    paintsAsFresh("as opened");
    record->Editable()->AddComment(QStringLiteral("dr who"), QStringLiteral("Wheezy"), At(8, 9), At(9, 9),
                                   false);
    Settle();
    EXPECT_NE(chart(*Daily), first);
    paintsAsFresh("a comment on two more days");
    setReading(5, 380);
    Settle();
    paintsAsFresh("a reading changed");
    record->Editable()->Timeline()->Delete(NthReading(timeline, 0));
    Settle();
    paintsAsFresh("the first reading deleted");
}

// A row is made again exactly when its figures could format otherwise: zero and minus zero differ, and
// NaN, which equals nothing, is made every time.
TEST(StatisticsRows, MakesARowAgainOnlyWhenItsFiguresMayFormatOtherwise)
{
    TStatisticsRows rows;
    int made = 0;
    const auto make = [&made] { return QString::number(++made); };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct TCase
    {
        size_t Index;
        std::vector<long double> Figures;
        bool Made;
    };
    const TCase cases[] = {{0, {1.5L, 2}, true}, {0, {1.5L, 2}, false}, {0, {1.5L, 3}, true},
                           {0, {0.0L}, true},    {0, {0.0L}, false},    {0, {-0.0L}, true},
                           {0, {nan}, true},     {0, {nan}, true},      {4, {1.5L, 3}, true},
                           {0, {nan}, true}};
    for (const TCase &c : cases) {
        const int before = made;
        const QString &text = c.Figures.size() == 1 ? rows.Row(c.Index, {c.Figures[0]}, make)
                                                    : rows.Row(c.Index, {c.Figures[0], c.Figures[1]}, make);
        EXPECT_EQ(made > before, c.Made) << "case at index " << c.Index << ", made " << made;
        EXPECT_EQ(text, QString::number(made)) << "the row's text is the one made last for it";
    }
}
