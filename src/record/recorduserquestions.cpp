#include "record/recorduserquestions.h"

namespace {
IRecordUserQuestions *Questions = nullptr;
}

void SetRecordUserQuestions(IRecordUserQuestions *questions)
{
    Questions = questions;
}

void ShowRecordNotice(const QString &text)
{
    if (Questions)
        Questions->ShowNotice(text);
}

bool AskRecordOKCancel(const QString &text)
{
    return Questions && Questions->AskOKCancel(text);
}
