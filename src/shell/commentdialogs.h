#pragma once
// The comment and opinion dialogs as the main window uses them. The graphs and reports register their
// dialogs at start-up; until then adding a comment or an opinion does nothing.

#include "foundation/plugpoint.h"
#include "foundation/sysutils.h"
#include "foundation/telvoconstants.h"

#include <QString>

class TJarnDateRangeListReadOnly;
class TSpirometryRecordContainer;

struct TCommentAnswer
{
    QString UserName;
    QString Comment;
    bool ExcludeReadings = false;
    TDateTime Start = 0;
    TDateTime End = 0;
};

struct TOpinionAnswer
{
    QString UserName;
    QString Opinion;
    TExpertScore Verdict = esNone;
};

class IRecordCommentDialogs
{
public:
    virtual ~IRecordCommentDialogs() = default;
    // The comment dialog for the record, offering the suggested ranges, its text cleared and its
    // exclusion box unticked; true for OK. The answer comes in with the user name to offer.
    virtual bool AskComment(const TSpirometryRecordContainer &record,
                            const TJarnDateRangeListReadOnly &suggestions, TCommentAnswer &answer) = 0;
    // The opinion dialog ("Add Opinion", "Opinion:"), empty and without a verdict; true for OK. The user
    // name comes back also after Cancel.
    virtual bool AskOpinion(const TSpirometryRecordContainer &record, TOpinionAnswer &answer) = 0;
};

// Not owned; nullptr removes the dialogs.
extern TPlugPoint<IRecordCommentDialogs> RecordCommentDialogsPoint;
IRecordCommentDialogs *RecordCommentDialogs();
