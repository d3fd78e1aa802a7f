#include "shell/commentdialogs.h"

namespace {

IRecordCommentDialogs *RegisteredDialogs = nullptr;

} // namespace

void RegisterRecordCommentDialogs(IRecordCommentDialogs *dialogs)
{
    RegisteredDialogs = dialogs;
}

IRecordCommentDialogs *RecordCommentDialogs()
{
    return RegisteredDialogs;
}
