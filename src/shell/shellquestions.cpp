/*
 * Answers the shell's questions while nothing else is registered. The plug point starts on the
 * silent set, and ShellQuestions looks up the current set at each call, so a later registration
 * takes effect at once.
 */
#include "shell/shellquestions.h"

#include "foundation/uusermessagesuppress.h"
#include "foundation/uyesnocancelall.h"

namespace {

class TCancelEverything : public IYesNoCancelAllQuestion
{
public:
    TDialogReturnType Ask(const TYesNoCancelAllQuestion &) override { return rtCancel; }
};

class TSilentQuestions : public IShellQuestions
{
public:
    IYesNoCancelAllQuestion &YesNoCancelAll() override { return FCancel; }
    bool AskRecordFileName(QString &) override { return false; }
    std::unique_ptr<IProcessUserMessage> NewPopupSink() override
    {
        return std::make_unique<TProcessMessageSupress>();
    }
    void ShowNotice(const QString &) override {}

private:
    TCancelEverything FCancel;
};

TSilentQuestions SilentQuestions;

} // namespace

// Initialised at compile time, so it refers to the silent set before any start-up code runs.
constinit TPlugPoint<IShellQuestions> ShellQuestionsPoint{SilentQuestions};

IShellQuestions &ShellQuestions()
{
    return ShellQuestionsPoint.Get();
}
