#pragma once
// Decides, file by file, whether an existing file may be written over, asking the user when told to.

#include "foundation/constants.h"

#include <QString>

#include <cstdint>

class IProcessUserMessage;
class IYesNoCancelAllQuestion;

// Overwrite modes.
constexpr uint8_t omKeep = 0;
constexpr uint8_t omAsk = 1;
constexpr uint8_t omOverwrite = 2;

class TOverwriteCheck
{
public:
    // The question and the notices go to the user through these, which must outlive the check.
    TOverwriteCheck(IYesNoCancelAllQuestion &asker, IProcessUserMessage &messages);

    // The file may be written when the answer is rtYes. The existing file stays where it is (a
    // read-only one is made writable): the writer replaces it, so a failed write never loses it.
    TDialogReturnType CanOverwrite(uint8_t mode, const QString &fileName, const QString &allChoiceIdentifier,
                                   bool enableAll, bool showMessage);

    // The last check.
    uint8_t OverwriteMode = omAsk;
    TDialogReturnType OverwriteResult = rtYes;
    QString OverwriteFilename;
    // Tell the user when an existing file is kept without being asked.
    bool OverwriteMsg = false;
    // Offer Cancel in the question.
    bool OverwriteEnableAll = false;
    QString OverwriteAllChoiceId;

private:
    void CanOverwriteTS();

    IYesNoCancelAllQuestion *FAsker;
    IProcessUserMessage *FMessages;
};
