#pragma once
// What the EPR's saves ask the user. The EPR windows register their dialogs at start-up, tests a
// scripted set; with none registered every question is cancelled, so nothing goes into the EPR unasked.

#include "foundation/plugpoint.h"

#include <QString>
#include <QStringList>

// The user's answer about a value that a lookup table lacks.
struct TConfirmedValue
{
    // The value itself (a new value), an existing spelling, or empty when removed.
    QString Answer;
    bool Quit = false;
    bool Removed = false;
};

class IEPRQuestions
{
public:
    virtual ~IEPRQuestions() = default;
    // Asks whether the value is new, another spelling of one of the table's values or, when allowed, to
    // be removed; valueDescription names its kind ("agent", "company", ...).
    virtual TConfirmedValue ConfirmValue(const QString &value, const QString &valueDescription,
                                         const QStringList &tableValues, bool allowRemove) = 0;
    // A Yes/No question captioned with the application's title; true for Yes.
    virtual bool AskYesNo(const QString &text) = 0;
};

// Not owned; nullptr puts the cancelling set back.
extern TPlugPoint<IEPRQuestions> EPRQuestionsPoint;
IEPRQuestions &EPRQuestions();
