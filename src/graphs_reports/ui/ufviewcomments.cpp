/*
 * Fills a paper-trail window with the comments of the bound record. The base class supplies the
 * list and the detail widgets, and the overrides here turn an entry index into row texts, detail
 * fields, an edit or a deletion mark. The index is the comment's position in the record, so no
 * separate copy of the entries is kept.
 */
#include "graphs_reports/ui/ufviewcomments.h"

#include "foundation/dates.h"
#include "graphs_reports/ui/dialogs/ueditcomments.h"
#include "graphs_reports/ui/dialogs/uentercomments.h"
#include "record/uobjects_comments.h"
#include "record/uobjects_record.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const TTelvoCommentReadOnly &CommentAt(const TSpirometryRecordContainer &record, int index)
{
    return *record.Locked()->AllComments()->getCommentReadOnly(index);
}

} // namespace

// The five titles, the five widths and the texts of RowTexts share one column order and must
// change together. List and mDetails come from the base class, which is constructed first;
// lvComments and mComment are further names for the same widgets.
TfViewComments::TfViewComments(QWidget *parent)
    : TfViewPaperTrail(QStringLiteral("Exclusions and Comments"),
                       {QStringLiteral("Dates"), QStringLiteral("Excluded"), QStringLiteral("Deleted"),
                        QStringLiteral("User Name"), QStringLiteral("Comments")},
                       {145, 60, 55, 80, 142}, {0, 3, 4}, parent),
      lvComments(List),
      edtStartDate(AddDetail(QStringLiteral("edtStartDate"), QStringLiteral("Start of date / time range "))),
      edtEndDate(AddDetail(QStringLiteral("edtEndDate"), QStringLiteral("End of date / time range"))),
      edtExcluded(
          AddDetail(QStringLiteral("edtExcluded"), QStringLiteral("Readings excluded between these dates?"))),
      edtDeleted(AddDetail(QStringLiteral("edtDeleted"), QStringLiteral("Current comment or deleted?"))),
      edtUserName(
          AddDetail(QStringLiteral("edtUserName"), QStringLiteral("User name of person entering comment"))),
      mComment(mDetails)
{
    lvComments->setObjectName(QStringLiteral("lvComments"));
    mComment->setObjectName(QStringLiteral("mComment"));
}

// Zero without a record. The other overrides use the record unchecked, so they need one bound and
// an index below this count.
int TfViewComments::EntryCount() const
{
    return SerialSpirometryRecord() ? SerialSpirometryRecord()->Locked()->AllComments()->Count() : 0;
}

bool TfViewComments::EntryDeleted(int index) const
{
    return CommentAt(*SerialSpirometryRecord(), index).Deleted();
}

QStringList TfViewComments::RowTexts(int index) const
{
    const TTelvoCommentReadOnly &comment = CommentAt(*SerialSpirometryRecord(), index);
    return {DateRangeToText(true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy"), comment.StartDate(),
                            comment.EndDate()),
            YesNo(comment.ExcludeReadings()), YesNo(comment.Deleted()), comment.UserName(),
            comment.Comment()};
}

void TfViewComments::ShowEntry(int index)
{
    const TTelvoCommentReadOnly &comment = CommentAt(*SerialSpirometryRecord(), index);
    edtStartDate->setText(DetailDateTime(comment.StartDate()));
    edtEndDate->setText(DetailDateTime(comment.EndDate()));
    edtExcluded->setText(YesNo(comment.ExcludeReadings()));
    edtDeleted->setText(PaperTrailText(comment.Deleted()));
    edtUserName->setText(comment.UserName());
    // The memo gets the record text converted for it, while the row in RowTexts takes the text as
    // it is.
    mComment->setPlainText(RecordTextToMemo(comment.Comment()));
}

void TfViewComments::EditEntry(int index)
{
    EditTelvoComment(*SerialSpirometryRecord(), index);
}

// Only the flag is set and the comment stays in its place, so the indexes of the others hold.
void TfViewComments::SetEntryDeleted(int index, bool deleted)
{
    SerialSpirometryRecord()->Editable()->AllComments()->getComment(index)->Editable()->setDeleted(deleted);
}
