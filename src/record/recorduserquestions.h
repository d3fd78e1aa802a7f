#pragma once
// How the record model speaks to the user without opening a window: a notice (a refused duplicate
// name) and an OK/Cancel question (before deleting a work exposure). The windows register their
// implementation at start-up; tests register a scripted one. With none registered, notices are
// dropped and every question is answered Cancel, so nothing is changed behind the user's back.

#include "foundation/plugpoint.h"

#include <QString>

class IRecordUserQuestions
{
public:
    virtual ~IRecordUserQuestions() = default;
    virtual void ShowNotice(const QString &text) = 0;
    // True for OK.
    virtual bool AskOKCancel(const QString &text) = 0;
};

// Not owned; nullptr unregisters.
extern TPlugPoint<IRecordUserQuestions> RecordUserQuestionsPoint;
void ShowRecordNotice(const QString &text);
bool AskRecordOKCancel(const QString &text);
