/*
 * Checks a question whose answer can be given once for all later questions with the same
 * identifier. The scripted asker hands out prepared answers and records each question really put,
 * so the number recorded shows which ones were answered from memory. That memory is one shared
 * store, kept only while somebody holds the pointer from Hold, so the tests that need it keep the
 * pointer in a local variable.
 */
#include "foundation/uyesnocancelall.h"

#include "support/scriptedanswers.h"

#include <gtest/gtest.h>

namespace {

TDialogReturnType Ask(TScriptedAsker &asker, const QString &identifier)
{
    return AskYesNoCancelAll(asker, "Overwrite?", rtYes, identifier, QString(), true, true);
}

} // namespace

TEST(YesNoCancelAll, WithoutAHolderAnAllAnswerIsForgotten)
{
    TScriptedAsker asker;
    asker.Answers = {rtYesAll, rtNo};
    EXPECT_EQ(Ask(asker, "recordsaveoverwrite"), rtYes);
    EXPECT_EQ(Ask(asker, "recordsaveoverwrite"), rtNo);
    EXPECT_EQ(asker.Asked.size(), 2);
}

TEST(YesNoCancelAll, WhileHeldAnAllAnswerAnswersLaterQuestionsOfItsKind)
{
    const std::shared_ptr<TAllChoices> batch = TAllChoices::Hold();
    TScriptedAsker asker;
    asker.Answers = {rtYesAll, rtNoAll, rtNo};
    EXPECT_EQ(Ask(asker, "recordsaveoverwrite"), rtYes);
    EXPECT_EQ(Ask(asker, "RecordSaveOverwrite"), rtYes);
    EXPECT_EQ(Ask(asker, "other"), rtNo);
    EXPECT_EQ(Ask(asker, "other"), rtNo);
    // Four questions so far, but only the first of each identifier was put; the identifier is
    // compared in any case, and an "all" answer comes back as its plain form.
    EXPECT_EQ(asker.Asked.size(), 2);
    // A plain answer is not remembered.
    EXPECT_EQ(Ask(asker, "third"), rtNo);
    EXPECT_FALSE(batch->getAllChoice("third").AllChoiceMade());
    EXPECT_FALSE(batch->CancelAll());

    batch->removeAllChoice("RECORDSAVEOVERWRITE");
    // A cancel can only come from this new script, so it proves that the removed choice no longer
    // answers and the question is put again.
    asker.Answers = {rtCancel};
    EXPECT_EQ(Ask(asker, "recordsaveoverwrite"), rtCancel);
}

TEST(YesNoCancelAll, CancelWithAllCancelsTheBatch)
{
    const std::shared_ptr<TAllChoices> batch = TAllChoices::Hold();
    EXPECT_EQ(TAllChoices::Hold(), batch) << "one store at a time";
    TScriptedAsker asker;
    asker.Answers = {rtCancelAll};
    EXPECT_EQ(Ask(asker, "id"), rtCancel);
    EXPECT_TRUE(batch->CancelAll());
    // The script is used up by now: the store itself must answer, and the count of one confirms
    // it.
    EXPECT_EQ(Ask(asker, "id"), rtCancel);
    EXPECT_EQ(asker.Asked.size(), 1);
}

TEST(YesNoCancelAll, TheQuestionShowsWhatItWasGiven)
{
    TScriptedAsker asker;
    asker.Answers = {rtNoAll, rtYes};
    EXPECT_EQ(AskYesNoCancelAll(asker, "Text", rtNoAll, QString(), "Title", false, true), rtNo);
    const TYesNoCancelAllQuestion &first = asker.Asked.at(0);
    EXPECT_EQ(first.Text, "Text");
    EXPECT_EQ(first.Initial, rtNoAll);
    EXPECT_EQ(first.Title, "Title");
    EXPECT_FALSE(first.EnableAll) << "no identifier, nothing to remember";
    EXPECT_TRUE(first.EnableCancel);
    EXPECT_FALSE(first.EnableCancelAll);

    AskYesNoCancelAll(asker, "Text", rtYes, "id", QString(), true, false);
    EXPECT_TRUE(asker.Asked.at(1).EnableAll);
    EXPECT_FALSE(asker.Asked.at(1).EnableCancel);
}

TEST(YesNoCancelAll, CancelIsEnabledOnlyWhenAllowedWithTheBoxAsTicked)
{
    struct Case
    {
        bool cancel, cancelAll, ticked, enabled;
    };
    // A ticked box turns Cancel into a cancel for all, which needs both permissions: the third
    // case allows plain Cancel only, so ticking disables it. The last two show that permission for
    // all is worth nothing without the plain one.
    const Case cases[] = {{true, true, true, true},
                          {true, false, false, true},
                          {true, false, true, false},
                          {false, true, false, false},
                          {false, true, true, false}};
    for (const Case &c : cases) {
        TYesNoCancelAllQuestion question;
        question.EnableCancel = c.cancel;
        question.EnableCancelAll = c.cancelAll;
        EXPECT_EQ(question.CancelEnabled(c.ticked), c.enabled) << c.cancel << c.cancelAll << c.ticked;
    }
}
