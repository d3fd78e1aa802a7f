/*
 * Passes each notice or question to the implementation plugged in at that moment.
 */
#include "record/recorduserquestions.h"

// Constant-initialised, so it is ready before any static initialiser runs.
constinit TPlugPoint<IRecordUserQuestions> RecordUserQuestionsPoint;

void ShowRecordNotice(const QString &text)
{
    if (IRecordUserQuestions *questions = RecordUserQuestionsPoint.Plugged())
        questions->ShowNotice(text);
}

bool AskRecordOKCancel(const QString &text)
{
    IRecordUserQuestions *questions = RecordUserQuestionsPoint.Plugged();
    return questions && questions->AskOKCancel(text);
}
