/*
 * Lists the opinions of the bound record in a paper-trail window and lets them be viewed, edited
 * and marked as deleted. The overrides fetch the opinion from the record by its index at each
 * call, so the next request from the base class sees an edit without any copy to refresh. Reads go
 * through the record's Locked side, while SetEntryDeleted goes through Editable.
 */
#include "graphs_reports/ui/ufviewopinions.h"

#include "foundation/dates.h"
#include "graphs_reports/ui/dialogs/ueditcomments.h"
#include "graphs_reports/ui/dialogs/uentercomments.h"
#include "record/uobjects_opinions.h"
#include "record/uobjects_record.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const TTelvoOpinionReadOnly &OpinionAt(const TSpirometryRecordContainer &record, int index)
{
    return *record.Locked()->AllOpinions()->getOpinionReadOnly(index);
}

} // namespace

// Titles, widths and RowTexts pair up by position: Score is second, 120 wide and filled by
// ExpertScoreDescription. A new column needs an entry in each.
TfViewOpinions::TfViewOpinions(QWidget *parent)
    : TfViewPaperTrail(QStringLiteral("Opinions"),
                       {QStringLiteral("User Name"), QStringLiteral("Score"), QStringLiteral("Opinion"),
                        QStringLiteral("Date"), QStringLiteral("Deleted")},
                       {100, 120, 300, 145, 55}, {0, 2, 3}, parent),
      lvOpinions(List),
      edtDate(AddDetail(QStringLiteral("edtDate"), QStringLiteral("Date / Time opinion entered"))),
      edtDeleted(AddDetail(QStringLiteral("edtDeleted"), QStringLiteral("Current comment or deleted?"))),
      edtUserName(
          AddDetail(QStringLiteral("edtUserName"), QStringLiteral("User name of person entering comment"))),
      edtScore(AddDetail(QStringLiteral("edtScore"), QStringLiteral("Score"))), mOpinion(mDetails)
{
    lvOpinions->setObjectName(QStringLiteral("lvOpinions"));
    mOpinion->setObjectName(QStringLiteral("mOpinion"));
}

// Answers zero before a record is bound; the other overrides dereference the record at once.
int TfViewOpinions::EntryCount() const
{
    return SerialSpirometryRecord() ? SerialSpirometryRecord()->Locked()->AllOpinions()->Count() : 0;
}

bool TfViewOpinions::EntryDeleted(int index) const
{
    return OpinionAt(*SerialSpirometryRecord(), index).Deleted();
}

QStringList TfViewOpinions::RowTexts(int index) const
{
    const TTelvoOpinionReadOnly &opinion = OpinionAt(*SerialSpirometryRecord(), index);
    return {opinion.UserName(), opinion.ExpertScoreDescription(), opinion.Opinion(),
            DateToText(true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy"), opinion.DT()),
            YesNo(opinion.Deleted())};
}

void TfViewOpinions::ShowEntry(int index)
{
    const TTelvoOpinionReadOnly &opinion = OpinionAt(*SerialSpirometryRecord(), index);
    edtDate->setText(DetailDateTime(opinion.DT()));
    edtDeleted->setText(PaperTrailText(opinion.Deleted()));
    edtUserName->setText(opinion.UserName());
    edtScore->setText(opinion.ExpertScoreDescription());
    mOpinion->setPlainText(RecordTextToMemo(opinion.Opinion()));
}

void TfViewOpinions::EditEntry(int index)
{
    EditTelvoOpinion(*SerialSpirometryRecord(), index);
}

// Marks the opinion rather than removing it, so passing false brings it back and the later indexes
// do not shift.
void TfViewOpinions::SetEntryDeleted(int index, bool deleted)
{
    SerialSpirometryRecord()->Editable()->AllOpinions()->getOpinion(index)->Editable()->setDeleted(deleted);
}
