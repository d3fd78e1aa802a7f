#pragma once
// Scripted answers to the questions the core asks the user, for tests: the record model's notices and
// OK/Cancel questions, and the Yes/No/Cancel-all questions. Each keeps what it was asked.

#include "foundation/uyesnocancelall.h"
#include "record/recorduserquestions.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

// Answers the record model's questions while it lives.
class TScriptedQuestions : public IRecordUserQuestions
{
public:
    explicit TScriptedQuestions(bool answerOK = true) : AnswerOK(answerOK)
    {
        RecordUserQuestionsPoint.Plug(this);
    }
    ~TScriptedQuestions() override { RecordUserQuestionsPoint.Plug(nullptr); }
    void ShowNotice(const QString &text) override { Notices << text; }
    bool AskOKCancel(const QString &text) override
    {
        Questions << text;
        return AnswerOK;
    }
    bool AnswerOK;
    QStringList Notices, Questions;
};

// Answers Yes/No/Cancel questions from a script; a question beyond the script fails the test.
class TScriptedAsker : public IYesNoCancelAllQuestion
{
public:
    TDialogReturnType Ask(const TYesNoCancelAllQuestion &question) override
    {
        Asked.append(question);
        EXPECT_FALSE(Answers.isEmpty()) << "unexpected question: " << question.Text.toStdString();
        return Answers.isEmpty() ? rtCancel : Answers.takeFirst();
    }

    QList<TDialogReturnType> Answers;
    QList<TYesNoCancelAllQuestion> Asked;
};
