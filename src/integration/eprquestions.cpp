/*
 * Routes the EPR's questions to the plugged set, with a built-in one that refuses.
 */
#include "integration/eprquestions.h"

namespace {

class TCancellingEPRQuestions : public IEPRQuestions
{
public:
    TConfirmedValue ConfirmValue(const QString &value, const QString &, const QStringList &, bool) override
    {
        // The value comes back unchanged, so a caller has to look at Quit before using Answer.
        return {value, true, false};
    }
    bool AskYesNo(const QString &) override { return false; }
};

TCancellingEPRQuestions CancellingQuestions;

} // namespace

constinit TPlugPoint<IEPRQuestions> EPRQuestionsPoint{CancellingQuestions};

IEPRQuestions &EPRQuestions()
{
    return EPRQuestionsPoint.Get();
}
