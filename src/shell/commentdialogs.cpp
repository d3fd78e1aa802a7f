/*
 * Defines the plug point and reads it afresh on each call.
 */
#include "shell/commentdialogs.h"

// constinit makes it ready before static objects of other files are constructed.
constinit TPlugPoint<IRecordCommentDialogs> RecordCommentDialogsPoint;

IRecordCommentDialogs *RecordCommentDialogs()
{
    return RecordCommentDialogsPoint.Plugged();
}
