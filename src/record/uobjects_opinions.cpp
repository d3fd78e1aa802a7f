/*
 * Holds one opinion's comparison, copying, editing and day-file form, and the queries and date
 * order of opinion lists. Changes made through the setters and Copy run inside an edit bracket,
 * while AssignFrom writes the fields directly and leaves the bracket to its caller. SaveToDIF and
 * ReadFromDIF are a pair: the tags, the Yes/No words and the score codes must stay in step between
 * them. The owning list and the selection of opinions share one comparison for sorting.
 */
#include "record/uobjects_opinions.h"

#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"

namespace {

// The field must belong to the given opinion, since the bracket is opened on that opinion. An
// equal value returns before the bracket, so it causes no edit; otherwise the bracket closes after
// the value is stored.
template <class T> void SetField(TTelvoOpinion &opinion, T &field, const T &value)
{
    if (field == value)
        return;
    const TEditBracket edit(opinion);
    field = value;
}

// Gives the sign as a difference of two comparisons: a later than b is 1 - 0 = 1, earlier is 0 - 1
// = -1, equal dates give 0. Both DoSort methods pass it, so StoredView has to find the opinion in
// either kind of list.
int CompareDates(const TObject *a, const TObject *b)
{
    const TDateTime dtA = StoredView<TTelvoOpinionReadOnly>(a).DT();
    const TDateTime dtB = StoredView<TTelvoOpinionReadOnly>(b).DT();
    return (dtA > dtB) - (dtA < dtB);
}

} // namespace

bool TTelvoOpinionReadOnly::EqualTo(const TTelvoOpinionReadOnly &other) const
{
    return UserName() == other.UserName() && Opinion() == other.Opinion() &&
           ExpertScore() == other.ExpertScore() && DT() == other.DT();
}

void TTelvoOpinionReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const auto &other = CheckedCast<TTelvoOpinionReadOnly>(source);
    // Deleted is copied too, although EqualTo ignores it.
    FBase->FOpinion = other.Opinion();
    FBase->FUserName = other.UserName();
    FBase->FDeleted = other.Deleted();
    FBase->FDT = other.DT();
    FBase->FExpertScore = other.ExpertScore();
}

void TTelvoOpinionReadOnly::SaveToDIF(TTextFile &f) const
{
    auto line = [&f](const QString &text) {
        WriteText(f, text);
        WriteLineBreak(f);
    };
    line(QStringLiteral("OPINIONREC:"));
    line(QStringLiteral("DELETED:") + (Deleted() ? QStringLiteral("Yes") : QStringLiteral("No")));
    line(QStringLiteral("USERNAME:") + UserName().trimmed());
    line(QStringLiteral("EXPERTSCORE:") + QString::number(ExpertScoreToTDFCode(ExpertScore())));
    WriteText(f, QStringLiteral("DATE:"));
    WriteDate(f, DT());
    WriteSpace(f);
    WriteTime(f, DT());
    WriteLineBreak(f);
    // The text may run over several lines, so it needs the closing ENDOPINION: tag; the reader
    // collects text until it meets that tag.
    line(QStringLiteral("OPINION:") + Opinion());
    line(QStringLiteral("ENDOPINION:"));
    line(QStringLiteral("ENDOPINIONREC:"));
}

void TTelvoOpinion::setOpinion(const QString &value)
{
    SetField(*this, FBase->FOpinion, value);
}

void TTelvoOpinion::setUserName(const QString &value)
{
    SetField(*this, FBase->FUserName, value);
}

void TTelvoOpinion::setDeleted(bool value)
{
    SetField(*this, FBase->FDeleted, value);
}

void TTelvoOpinion::setDT(TDateTime value)
{
    SetField(*this, FBase->FDT, value);
}

void TTelvoOpinion::setExpertScore(TExpertScore value)
{
    SetField(*this, FBase->FExpertScore, value);
}

void TTelvoOpinion::Copy(const TTelvoOpinionReadOnly &source)
{
    // One bracket around all five fields makes the copy a single edit, even when the source holds
    // equal values.
    const TEditBracket edit(*this);
    AssignFrom(source);
}

// Works tag by tag, so the lines may come in any order and a tag that is absent leaves its field
// as it was.
void TTelvoOpinion::ReadFromDIF(TTextFile &f)
{
    while (!f.Eof()) {
        const QString tag = ReadUpToColon(f, true).trimmed();
        if (tag == QLatin1String("DELETED:")) {
            setDeleted(ReadBooleanChoice(f, QStringLiteral("Yes"), QStringLiteral("No")));
            ReadNextLine(f);
        } else if (tag == QLatin1String("USERNAME:")) {
            // ReadLine takes the rest of the line, so this branch needs no ReadNextLine, unlike
            // the branches that read a single value.
            setUserName(ReadLine(f).trimmed());
        } else if (tag == QLatin1String("EXPERTSCORE:")) {
            TExpertScore score = esNone;
            try {
                score = TDFCodeToExpertScore(ReadLineInteger(f));
            } catch (const Exception &) {
                // An unreadable score is no score.
            }
            setExpertScore(score);
            // Also runs after a failed conversion, so what is left of a bad score's line is not
            // taken for the next tag.
            ReadNextLine(f);
        } else if (tag == QLatin1String("DATE:")) {
            setDT(ReadDateTime(f));
            ReadNextLine(f);
        } else if (tag == QLatin1String("OPINION:")) {
            const QString text = ReadTextUntil(f, QStringLiteral("ENDOPINION:"));
            // Adds to the text already held, so start from an empty opinion. Trimming drops the
            // leading break: empty plus "a" gives "a", and a second block "b" then gives "a", CR
            // LF, "b".
            FBase->FOpinion = (FBase->FOpinion + QStringLiteral("\r\n") + text).trimmed();
        } else {
            // Skips the line of an unknown tag. The end tag's line is consumed as well before
            // returning, so the caller goes on at the line after the block.
            ReadNextLine(f);
            if (tag == QLatin1String("ENDOPINIONREC:"))
                return;
        }
    }
}

TTelvoOpinionContainer::TTelvoOpinionContainer()
    : TJarnContainerListObjectOf(std::make_unique<TTelvoOpinionBase>())
{
}

bool TTelvoOpinionListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                            const TJarnAccessListObject *b) const
{
    return CheckedCast<TTelvoOpinionReadOnly>(*a).EqualTo(CheckedCast<TTelvoOpinionReadOnly>(*b));
}

std::unique_ptr<TJarnContainerListObject>
TTelvoOpinionListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    // The copy gets a container and data of its own, which the caller owns; later edits to it do
    // not reach the source.
    auto container = std::make_unique<TTelvoOpinionContainer>();
    container->Editable()->Copy(CheckedCast<TTelvoOpinionReadOnly>(view));
    return container;
}

const TTelvoOpinionReadOnly *TTelvoOpinionListReadOnly::getOpinionReadOnly(int i) const
{
    return &CheckedCast<TTelvoOpinionReadOnly>(*GetItem(i));
}

QString TTelvoOpinionListReadOnly::Text() const
{
    QStringList texts;
    // Takes deleted opinions too if the list holds them. An empty text still gets its separator,
    // so "a", "" and "b" give two line breaks in a row.
    for (int i = 0; i < Count(); ++i)
        texts.append(getOpinionReadOnly(i)->Opinion());
    return texts.join(QStringLiteral("\r\n"));
}

TExpertScore TTelvoOpinionListReadOnly::MostPositive() const
{
    TExpertScore most = esNone;
    for (int i = 0; i < Count(); ++i) {
        const TExpertScore score = getOpinionReadOnly(i)->ExpertScore();
        // Strictly greater keeps the earlier score on a tie, and a score ranked no higher than
        // esNone is never returned.
        if (ExpertScorePositivity(score) > ExpertScorePositivity(most))
            most = score;
    }
    return most;
}

TTelvoOpinionContainer *TTelvoOpinionList::getOpinion(int i) const
{
    // The cast is unchecked and relies on the list holding only opinion containers, the type that
    // Add, Insert and CreateItemCopy supply.
    return static_cast<TTelvoOpinionContainer *>(GetContainer(i));
}

void TTelvoOpinionList::DoSort()
{
    SortWith(CompareDates);
}

void TTelvoOpinionReadOnlyObjectList::DoSort()
{
    SortWith(CompareDates);
}
