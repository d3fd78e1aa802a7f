#pragma once
// The main window's comment and opinion questions, answered by the comment dialogs of the graphs and
// reports.

#include "shell/commentdialogs.h"

class TRecordCommentDialogs : public IRecordCommentDialogs
{
public:
    bool AskComment(const TSpirometryRecordContainer &record, const TJarnDateRangeListReadOnly &suggestions,
                    TCommentAnswer &answer) override;
    bool AskOpinion(const TSpirometryRecordContainer &record, TOpinionAnswer &answer) override;
};
