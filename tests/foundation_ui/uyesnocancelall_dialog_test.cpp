/*
 * Checks the Yes, No, Cancel question with its "All" box on two levels. Asked directly, the dialog
 * returns the All form of an answer when the box is ticked. Asked through AskYesNoCancelAll, the
 * caller gets the plain answer, and the All choice is remembered under the question's identifier
 * only while a batch holds the store. AnswerNext must be called before each question that opens a
 * dialog, since asking blocks until a button is pressed.
 */
#include "foundation/ui/uyesnocancelall_dialog.h"

#include "support_ui/windowtesting.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// HelpShown starts as true, so a check that no help is offered fails if the dialog was not seen.
struct TSeen
{
    QString Caption;
    QString Text;
    bool AllEnabled = false;
    bool AllTicked = false;
    bool CancelEnabled = false;
    QString DefaultButton;
    bool HelpShown = true;
};

// Answers the next question: ticks "All" when asked, then presses the button.
void AnswerNext(TSeen &seen, const char *button, bool tickAll = false)
{
    WhenModal([&seen, button, tickAll](QWidget *modal) {
        auto *dialog = qobject_cast<TfYesNoCancelAll *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The state is recorded before anything is clicked, so AllTicked and DefaultButton show
        // how the dialog opened and not what this answer did to it.
        seen.Caption = dialog->windowTitle();
        seen.Text = dialog->TextLabel->text();
        seen.AllEnabled = dialog->AllCheck->isEnabled();
        seen.AllTicked = dialog->AllCheck->isChecked();
        seen.CancelEnabled = dialog->CancelButton->isEnabled();
        for (QPushButton *b : {dialog->YesButton, dialog->NoButton, dialog->CancelButton})
            if (b->isDefault())
                seen.DefaultButton = b->text();
        seen.HelpShown = false;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == "Help" && !b->isHidden())
                seen.HelpShown = true;
        if (tickAll)
            dialog->AllCheck->click();
        QPushButton *pressed = QString(button) == "Yes"  ? dialog->YesButton
                               : QString(button) == "No" ? dialog->NoButton
                                                         : dialog->CancelButton;
        pressed->click();
    });
}

// Calls with the default identifier count as the same kind of question even though the file in the
// text differs.
TDialogReturnType AskOverwrite(const QString &file, const QString &id = QStringLiteral("recordsaveoverwrite"))
{
    TYesNoCancelAllDialogAsker asker;
    return AskYesNoCancelAll(asker, file + " already exists, Overwrite?", rtYes, id, QString(), true, true);
}

} // namespace

TEST(TfYesNoCancelAll, AnswersTheButtonInItsAllFormWhenTheBoxIsTicked)
{
    // The three buttons with and without the tick: the same click on Yes answers rtYes or rtYesAll
    // depending on the box alone.
    const struct
    {
        const char *button;
        bool tick;
        TDialogReturnType answer;
    } cases[] = {{"Yes", false, rtYes},   {"No", false, rtNo},   {"Cancel", false, rtCancel},
                 {"Yes", true, rtYesAll}, {"No", true, rtNoAll}, {"Cancel", true, rtCancelAll}};
    for (const auto &c : cases) {
        TSeen seen;
        AnswerNext(seen, c.button, c.tick);
        TYesNoCancelAllQuestion question;
        question.Text = QStringLiteral("Overwrite?");
        question.EnableAll = true;
        auto dialog = TJarnForm::CreateForm<TfYesNoCancelAll>();
        EXPECT_EQ(dialog->Ask(question), c.answer) << c.button << " " << c.tick;
        EXPECT_EQ(seen.Caption, "Telvo Utilities");
        EXPECT_FALSE(seen.HelpShown);
    }
}

TEST(TfYesNoCancelAll, PreselectsTheInitialAnswerAndKeepsCancelAsAllowed)
{
    TSeen seen;
    TYesNoCancelAllQuestion question;
    question.Text = QStringLiteral("A.TXF has changed\r\rDo you wish to save it?");
    question.Title = QStringLiteral("Saving");
    question.Initial = rtNoAll;
    question.EnableAll = true;
    question.EnableCancelAll = false;
    // The initial answer rtNoAll makes No the default button and ticks the box. Pressing No
    // without touching the box therefore answers rtNoAll, and Cancel is disabled from the start
    // because the box is ticked while EnableCancelAll is false.
    AnswerNext(seen, "No");
    EXPECT_EQ(TYesNoCancelAllDialogAsker().Ask(question), rtNoAll);
    EXPECT_EQ(seen.Caption, "Saving");
    EXPECT_EQ(seen.Text, "A.TXF has changed\n\nDo you wish to save it?") << "the CRs break lines";
    EXPECT_EQ(seen.DefaultButton, "&No");
    EXPECT_TRUE(seen.AllTicked);
    EXPECT_FALSE(seen.CancelEnabled) << "Cancel may not go with All";

    // Cancel not allowed at all: ticking All keeps it off, and Escape does not answer.
    question.Initial = rtYes;
    question.EnableCancel = false;
    question.EnableCancelAll = true;
    question.Title.clear();
    WhenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfYesNoCancelAll *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Telvo Utilities") << "a title of an earlier use does not stay";
        EXPECT_FALSE(dialog->CancelButton->isEnabled());
        dialog->AllCheck->click();
        EXPECT_FALSE(dialog->CancelButton->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        // The box was ticked above, so Yes answers rtYesAll.
        dialog->YesButton->click();
    });
    EXPECT_EQ(TYesNoCancelAllDialogAsker().Ask(question), rtYesAll);
}

TEST(AskYesNoCancelAll, RemembersAnAllAnswerOnlyWhileABatchHoldsTheStore)
{
    // Outside a batch both questions are asked.
    TSeen seen;
    // The box is ticked, yet the caller gets rtYes and not rtYesAll. With no batch holding the
    // store the choice is not kept, so the question about B.TXF opens a dialog again and can be
    // answered No.
    AnswerNext(seen, "Yes", true);
    EXPECT_EQ(AskOverwrite("A.TXF"), rtYes);
    EXPECT_TRUE(seen.AllEnabled);
    EXPECT_EQ(seen.Text, "A.TXF already exists, Overwrite?");
    seen = {};
    AnswerNext(seen, "No");
    EXPECT_EQ(AskOverwrite("B.TXF"), rtNo);
    EXPECT_EQ(seen.Text, "B.TXF already exists, Overwrite?");

    // Inside a batch, Yes with All answers the later questions of the same kind without asking.
    {
        // The choices last as long as this pointer is held, that is to the end of the block. No
        // answer is prepared for D.TXF: the Yes given for C.TXF under the same identifier has to
        // answer it.
        const std::shared_ptr<TAllChoices> batch = TAllChoices::Hold();
        AnswerNext(seen, "Yes", true);
        EXPECT_EQ(AskOverwrite("C.TXF"), rtYes);
        EXPECT_EQ(AskOverwrite("D.TXF"), rtYes) << "no dialog is open to answer it";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Another identifier is not covered by the remembered Yes, so this question is asked.
        // Cancel with the box ticked is noted for the batch as a whole, which CancelAll() reports.
        AnswerNext(seen, "Cancel", true);
        EXPECT_EQ(AskOverwrite("E.TXF", QStringLiteral("otherquestion")), rtCancel);
        EXPECT_TRUE(batch->CancelAll());
    }

    // Without an identifier the box cannot be ticked.
    seen = {};
    // An empty identifier leaves nothing to remember the choice under, so the box is disabled even
    // though the call asks as before.
    AnswerNext(seen, "Yes");
    EXPECT_EQ(AskOverwrite("F.TXF", QString()), rtYes);
    EXPECT_FALSE(seen.AllEnabled);
}
