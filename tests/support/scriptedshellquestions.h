#pragma once
// Scripted answers to what the shell's core asks the user: the Yes/No/Cancel questions, the save dialog
// of record files (an empty script cancels it), and the pop-up messages and notices it shows. Each
// keeps what it was asked. Registered while it lives.

#include "shell/shellquestions.h"
#include "support/recordingsink.h"
#include "support/scriptedanswers.h"

#include <memory>

class TScriptedShellQuestions : public IShellQuestions
{
public:
    TScriptedShellQuestions() { ShellQuestionsPoint.Plug(this); }
    ~TScriptedShellQuestions() override { ShellQuestionsPoint.Plug(nullptr); }
    TScriptedShellQuestions(const TScriptedShellQuestions &) = delete;
    TScriptedShellQuestions &operator=(const TScriptedShellQuestions &) = delete;

    IYesNoCancelAllQuestion &YesNoCancelAll() override { return Asker; }
    bool AskRecordFileName(QString &fileName) override
    {
        FileNameAsks << fileName;
        if (FileNames.isEmpty())
            return false;
        fileName = FileNames.takeFirst();
        return true;
    }
    std::unique_ptr<IProcessUserMessage> NewPopupSink() override
    {
        return std::make_unique<TForward>(Popups);
    }
    void ShowNotice(const QString &text) override { Notices << text; }

    TScriptedAsker Asker;
    // The names the save dialog answers, in turn; the dialog starts from the names in FileNameAsks.
    QStringList FileNames;
    QStringList FileNameAsks;
    TRecordingSink Popups;
    QStringList Notices;

private:
    class TForward : public TProcessUserMessage
    {
    public:
        explicit TForward(TRecordingSink &to) : FTo(to) {}
        void processUserMessage(const QString &caption, const QString &text, const QString &url) override
        {
            FTo.processUserMessage(caption, text, url);
        }

    private:
        TRecordingSink &FTo;
    };
};
