#pragma once
// Answers Yes/No/Cancel questions from a script and keeps every question it was asked.

#include "foundation/uyesnocancelall.h"

#include <QList>

#include <gtest/gtest.h>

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
