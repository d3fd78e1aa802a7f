/*
 * Exercises the life of a form handed out by TJarnForm::CreateForm: when its smart pointer lets
 * go, FormCache() keeps the form for a later request of exactly the same class, or frees it. The
 * cache is shared between tests, so the fixture empties it and resets its size before and after
 * each of its tests. Counters in the test forms tell a reused form from a new one. The remaining
 * tests cover opening help addresses and the nested busy state.
 */
#include "foundation/ui/formcaching.h"
#include "foundation/ui/ujarnform.h"

#include "support_ui/windowtesting.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts how often each form was set up by the cache and how many forms live.
int FormsAlive = 0;

// Setups belongs to the object and is not reset on reuse, so 1 marks a newly made form and 2 one
// that came back from the cache. FormsAlive counts forms in use and forms waiting in the cache
// alike.
class TCountingForm : public TJarnForm
{
public:
    TCountingForm() { ++FormsAlive; }
    ~TCountingForm() override { --FormsAlive; }
    int Setups = 0;

protected:
    void FormCreate() override { ++Setups; }
};

// Each N makes a class of its own, so the cache cannot answer a request for one number with a form
// of another.
template <int N> class TNumberedForm : public TCountingForm
{
};

class TDescendantForm : public TCountingForm
{
};

class FormCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing comes before the counter is zeroed: forms left in the cache would otherwise
        // take it below zero when they are destroyed later.
        FormCache().Clear();
        FormCache().setMaximumCacheSize(10);
        FormsAlive = 0;
    }
    void TearDown() override
    {
        // The test's local pointers are gone by now, so no form is in use and clearing must bring
        // the counter back to zero.
        FormCache().Clear();
        FormCache().setMaximumCacheSize(10);
        EXPECT_EQ(FormsAlive, 0);
    }
};

} // namespace

TEST_F(FormCacheTest, AReleasedFormIsHandedOutAgainAndSetUpAgain)
{
    TCountingForm *first = nullptr;
    {
        auto one = TJarnForm::CreateForm<TCountingForm>();
        auto two = TJarnForm::CreateForm<TCountingForm>();
        EXPECT_NE(one.get(), two.get()) << "a form in use is not handed out twice";
        EXPECT_EQ(FormCache().ActiveCount(), 2);
        first = one.get();
        EXPECT_EQ(first->Setups, 1);
    }
    EXPECT_EQ(FormCache().Count(), 2);
    EXPECT_EQ(FormCache().ActiveCount(), 0);
    // Locals are destroyed in reverse, so two was released before one. Getting one's form back
    // shows that reuse goes by place in the list, not by time of release.
    auto again = TJarnForm::CreateForm<TCountingForm>();
    EXPECT_EQ(again.get(), first) << "the first free form of the class, in list order";
    EXPECT_EQ(again->Setups, 2);
    EXPECT_EQ(FormsAlive, 2);
    IKnowsObject *known = again.get();
    EXPECT_EQ(known->ObjectOfInterface<TCountingForm>(), first);
    EXPECT_EQ(known->ObjectOfInterface<TDescendantForm>(), nullptr);
}

TEST_F(FormCacheTest, TheClassMustMatchExactly)
{
    {
        // Released at the end of the block, so a free form of a derived class is waiting when the
        // base class is asked for.
        auto descendant = TJarnForm::CreateForm<TDescendantForm>();
    }
    auto base = TJarnForm::CreateForm<TCountingForm>();
    EXPECT_EQ(typeid(*base), typeid(TCountingForm));
    EXPECT_EQ(FormCache().Count(), 2);
}

TEST_F(FormCacheTest, AFullCacheReplacesTheLeastRecentlyReleasedForm)
{
    auto f0 = TJarnForm::CreateForm<TNumberedForm<0>>();
    auto f1 = TJarnForm::CreateForm<TNumberedForm<1>>();
    auto f2 = TJarnForm::CreateForm<TNumberedForm<2>>();
    auto f3 = TJarnForm::CreateForm<TNumberedForm<3>>();
    auto f4 = TJarnForm::CreateForm<TNumberedForm<4>>();
    auto f5 = TJarnForm::CreateForm<TNumberedForm<5>>();
    auto f6 = TJarnForm::CreateForm<TNumberedForm<6>>();
    auto f7 = TJarnForm::CreateForm<TNumberedForm<7>>();
    auto f8 = TJarnForm::CreateForm<TNumberedForm<8>>();
    auto f9 = TJarnForm::CreateForm<TNumberedForm<9>>();
    // Released in another order than made: 3 goes first.
    f3.reset();
    f0.reset();
    f1.reset();
    f2.reset();
    f4.reset();
    f5.reset();
    f6.reset();
    f7.reset();
    f8.reset();
    f9.reset();
    ASSERT_EQ(FormCache().Count(), 10);
    // All ten entries are free but none is of this class, so form 3, released first, is destroyed
    // and its place reused.
    auto eleventh = TJarnForm::CreateForm<TNumberedForm<10>>();
    EXPECT_EQ(FormCache().Count(), 10);
    EXPECT_EQ(FormsAlive, 10);
    eleventh.reset();
    // Form 3 was freed: asking for it makes a new one, which takes the place of the next oldest (0).
    auto three = TJarnForm::CreateForm<TNumberedForm<3>>();
    EXPECT_EQ(three->Setups, 1) << "a new form";
    // The forms fetched here stay in use, so each new one takes the oldest free entry: 3 replaced
    // 0, 0 replaces 1, and 1 then replaces 2. Form 4 would have been next, so it is still there
    // and gets its second setup.
    auto zero = TJarnForm::CreateForm<TNumberedForm<0>>();
    EXPECT_EQ(zero->Setups, 1) << "form 0 gave way to the new form 3";
    auto one = TJarnForm::CreateForm<TNumberedForm<1>>();
    EXPECT_EQ(one->Setups, 1);
    auto four = TJarnForm::CreateForm<TNumberedForm<4>>();
    EXPECT_EQ(four->Setups, 2) << "still cached";
}

TEST_F(FormCacheTest, AFormMadeWhileEveryEntryIsInUseIsFreedWhenReleased)
{
    FormCache().setMaximumCacheSize(2);
    auto a = TJarnForm::CreateForm<TNumberedForm<0>>();
    auto b = TJarnForm::CreateForm<TNumberedForm<1>>();
    // Both entries are in use, so this form lives outside the cache: 2 entries, 3 live forms.
    auto c = TJarnForm::CreateForm<TNumberedForm<2>>();
    EXPECT_EQ(FormCache().Count(), 2);
    EXPECT_EQ(FormsAlive, 3);
    c.reset();
    EXPECT_EQ(FormsAlive, 2);
    a.reset();
    b.reset();
    EXPECT_EQ(FormsAlive, 2) << "kept for reuse";
}

TEST_F(FormCacheTest, LoweringTheSizeFreesFreeFormsAndKeepsThoseInUse)
{
    auto a = TJarnForm::CreateForm<TNumberedForm<0>>();
    {
        auto b = TJarnForm::CreateForm<TNumberedForm<1>>();
    }
    auto c = TJarnForm::CreateForm<TNumberedForm<2>>();
    {
        auto d = TJarnForm::CreateForm<TNumberedForm<3>>();
    }
    // There are four entries now: a and c in use, the forms of b and d free. Lowering the size
    // frees the two free ones and leaves the two in use, so the count stays above the size for a
    // while.
    FormCache().setMaximumCacheSize(1);
    EXPECT_EQ(FormCache().Count(), 2);
    EXPECT_EQ(FormCache().ActiveCount(), 2);
    EXPECT_EQ(FormsAlive, 2);
    c.reset();
    EXPECT_EQ(FormsAlive, 1) << "released while the cache holds more than its size: freed";
    auto e = TJarnForm::CreateForm<TNumberedForm<4>>();
    EXPECT_EQ(FormCache().Count(), 1) << "no new entry beyond the size";
    e.reset();
    // release() makes the pointer give up the form first, so that it does not hand back a form
    // already freed.
    FormCache().ActuallyFreeForm(a.release());
    EXPECT_EQ(FormCache().Count(), 0);
    EXPECT_EQ(FormsAlive, 0);
}

TEST_F(FormCacheTest, HelpIsOfferedOnlyWithAHelpPageAndOpensOnlyWebAddresses)
{
    TOpenedAddresses opened;
    auto form = TJarnForm::CreateForm<TCountingForm>();
    QPushButton *help = form->findChild<QPushButton *>();
    EXPECT_EQ(help, nullptr) << "the base adds no button of its own";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // A shortcut works only in the active window, so the form is exposed and activated before a
    // key is sent.
    QApplication::setActiveWindow(form.get());

    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_FALSE(form->helpaction()->isVisible());
    EXPECT_TRUE(opened.Opened.isEmpty()) << "F1 does nothing without a help page";

    form->setHelpUrl(QStringLiteral("https://help.example.org/page?id=12"));
    EXPECT_TRUE(form->helpaction()->isVisible());
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(opened.Opened.size(), 1);
    EXPECT_EQ(opened.Opened.first(), QUrl(QStringLiteral("https://help.example.org/page?id=12")));

    form->setHelpUrl(QStringLiteral("file:///etc/passwd"));
    form->HelpClick();
    EXPECT_EQ(opened.Opened.size(), 1) << "not a web address";
    form->hide();
}

TEST(OpenHelpAddress, OpensOnlyHttpAndHttps)
{
    TOpenedAddresses opened;
    const struct
    {
        const char *address;
        bool opens;
    } cases[] = {{"http://example.org/a_b", true}, {"HTTPS://example.org", true},
                 {"file:///etc/passwd", false},    {"mailto:someone@example.org", false},
                 {"example.org/page", false},      {"", false},
                 {"javascript:alert(1)", false},   {"http://", false}};
    for (const auto &c : cases)
        EXPECT_EQ(OpenHelpAddress(QString::fromLatin1(c.address)), c.opens) << c.address;
    EXPECT_EQ(opened.Opened.size(), 2);
}

TEST(OpenHelpAddress, SaysSoWhenNoBrowserOpensTheAddress)
{
    TScriptedMessageBoxes boxes;
    TOpenedAddresses opened;
    // A handler that cannot be called stands for a desktop without a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "NoBrowser");
    boxes.Answers = {QMessageBox::Ok};
    EXPECT_FALSE(OpenHelpAddress(QStringLiteral("https://help.example.org/page/4483")));
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_TRUE(boxes.Asked[0].Text.endsWith("https://help.example.org/page/4483"));
}

// Busy calls nest: after two begins the first end leaves the form disabled and only the second
// enables it and removes the cursor. The third end has no begin to match.
TEST_F(FormCacheTest, BusyDisablesTheFormAndShowsTheBusyCursorUntilTheLastEnd)
{
    auto form = TJarnForm::CreateForm<TCountingForm>();
    form->BeginBusy();
    form->BeginBusy();
    EXPECT_FALSE(form->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    form->EndBusy();
    EXPECT_FALSE(form->isEnabled());
    form->EndBusy();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form->EndBusy();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "an extra end changes nothing";
}
