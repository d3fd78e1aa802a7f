#pragma once
// What the shell's core asks of the user without opening a window itself: the Yes/No/Cancel questions
// with their "All" box (closing a changed record, overwriting a file), the shared save dialog of record
// files, pop-up messages and plain notices. The windows register their dialogs at start-up, tests a
// scripted set. With none registered every question is answered Cancel and nothing is shown, so
// nothing is written or lost behind the user's back.

#include "foundation/plugpoint.h"

#include <QString>

#include <memory>

class IProcessUserMessage;
class IYesNoCancelAllQuestion;

class IShellQuestions
{
public:
    virtual ~IShellQuestions() = default;

    virtual IYesNoCancelAllQuestion &YesNoCancelAll() = 0;
    // The save dialog of record files ("Telvo Files (*.TXF)"), opened on fileName; true with the name
    // chosen, false when cancelled.
    virtual bool AskRecordFileName(QString &fileName) = 0;
    // A sink that shows each message at once in a window of its own.
    virtual std::unique_ptr<IProcessUserMessage> NewPopupSink() = 0;
    // A plain message with an OK button, captioned with the application's title.
    virtual void ShowNotice(const QString &text) = 0;
};

// Not owned; nullptr puts the silent set back.
extern TPlugPoint<IShellQuestions> ShellQuestionsPoint;
IShellQuestions &ShellQuestions();
