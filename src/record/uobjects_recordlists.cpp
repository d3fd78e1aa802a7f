/*
 * Sorts, searches and copies lists of records. Each sort order ends in CompareRecords, reached
 * through a plain two-argument function picked for the mode, and it reads both records through
 * their read-only views. A search leaves its kind and its key on the list's policy object before
 * the scan starts, and Matches reads them back for one record at a time. The sort mode is likewise
 * stored first, because DoSort takes no argument.
 */
#include "record/uobjects_recordlists.h"

#include "foundation/fileio.h"

namespace {

// The const_cast only gets the pointer into ReadOnlyViewOf; the result is const again, so a
// comparison cannot change a record.
const TSpirometryRecordReadOnly &RecordOf(const TObject *stored)
{
    return CheckedCast<TSpirometryRecordReadOnly>(*ReadOnlyViewOf(const_cast<TObject *>(stored)));
}

// Other characters pass unchanged, so an accented letter still differs from its capital.
QChar UpperAZ(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Character by character by code, with only the letters a to z taken as A to Z: no locale rules.
int CompareTextAZ(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        // Both sides are raised before comparing: "b" against "C" becomes 66 against 67 and sorts
        // first, where the raw codes 98 and 67 would put it last.
        const char16_t x = UpperAZ(a[i]).unicode(), y = UpperAZ(b[i]).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Reached when the shorter text is a prefix of the longer: "Ann" against "ANNA" agrees over
    // three characters, then 3 < 4 gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareDates(TDateTime a, TDateTime b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Each field decides only when those before it tie. IDs compare as text, so "10" comes before "9".
int CompareNames(const TDemographicReadOnly &a, const TDemographicReadOnly &b)
{
    if (const int first = CompareTextAZ(a.FirstName(), b.FirstName()))
        return first;
    if (const int id = CompareTextAZ(a.ID(), b.ID()))
        return id;
    return CompareTextAZ(a.FamilyName(), b.FamilyName());
}

// The mode is a template argument because a TListSortCompare receives just the two items; each
// mode thus gets a function of its own.
template <TRecordSortMode Mode> int CompareIn(const TObject *a, const TObject *b)
{
    return CompareRecords(Mode, a, b);
}

TListSortCompare ComparerOf(int mode)
{
    switch (mode) {
    case rsmNamePidDateAsc:
        return CompareIn<rsmNamePidDateAsc>;
    case rsmNamePidDateDesc:
        return CompareIn<rsmNamePidDateDesc>;
    case rsmDateAsc:
        return CompareIn<rsmDateAsc>;
    case rsmDateDesc:
        return CompareIn<rsmDateDesc>;
    default:
        // Null means no known order; both DoSort methods test for it and then leave the list as it
        // stands.
        return nullptr;
    }
}

} // namespace

int CompareRecords(TRecordSortMode mode, const TObject *a, const TObject *b)
{
    const TSpirometryRecordReadOnly &x = RecordOf(a);
    const TSpirometryRecordReadOnly &y = RecordOf(b);
    if (mode == rsmNamePidDateAsc || mode == rsmNamePidDateDesc)
        if (const int names = CompareNames(*x.Demographic(), *y.Demographic()))
            return names;
    const int dates = CompareDates(x.Timeline()->StartDateTime(), y.Timeline()->StartDateTime());
    // Only the dates are reversed; names and IDs ascend in both name modes. For one patient's
    // records starting on 1 and 5 March, dates is -1, so descending returns 1 and puts 5 March
    // first.
    return mode == rsmNamePidDateDesc || mode == rsmDateDesc ? -dates : dates;
}

// TSpirometryRecordListBaseReadOnly

bool TSpirometryRecordListBaseReadOnly::EqualTo(const TJarnAccessListObject *a,
                                                const TJarnAccessListObject *b) const
{
    return CheckedCast<TSpirometryRecordReadOnly>(*a).EqualTo(CheckedCast<TSpirometryRecordReadOnly>(*b));
}

// These matches are exact and case-sensitive, unlike the sort's text comparison.
bool TSpirometryRecordListBaseReadOnly::Matches(const TJarnAccessListObject *item) const
{
    const TSpirometryRecordReadOnly &record = CheckedCast<TSpirometryRecordReadOnly>(*item);
    switch (FSearchMode) {
    case srsmFileStub:
        return FileNameWithoutExtension(record.Filename()) == FFileStub;
    case srsmID:
        return record.Demographic()->ID() == FID;
    case srsmInternetPatientId:
        return record.Demographic()->InternetPatientID() == FInternetPatientId;
    }
    return false;
}

// TSpirometryRecordListBase

std::unique_ptr<TJarnContainerListObject>
TSpirometryRecordListBase::CreateItemCopy(const TJarnAccessListObject &view) const
{
    auto copy = std::make_unique<TSpirometryRecordContainer>();
    // A new container starts editable, so Editable does not raise here. Passing false lets the
    // copy take over the source's read-only flag.
    copy->Editable()->Copy(CheckedCast<TSpirometryRecordReadOnly>(view), false);
    return copy;
}

// TSpirometryRecordListReadOnly

const TSpirometryRecordReadOnly *TSpirometryRecordListReadOnly::getSpirometryRecordReadOnly(int i) const
{
    return &CheckedCast<TSpirometryRecordReadOnly>(*GetItem(i));
}

int TSpirometryRecordListReadOnly::IndexOfFilename(const QString &fileStub, int firstIndex) const
{
    // The method is const yet overwrites the policy's search fields, so one search must finish
    // before another starts on the same policy.
    Policy()->FSearchMode = srsmFileStub;
    Policy()->FFileStub = fileStub;
    return IndexOfMatch(firstIndex);
}

int TSpirometryRecordListReadOnly::IndexOfID(const QString &id, int firstIndex) const
{
    Policy()->FSearchMode = srsmID;
    Policy()->FID = id;
    return IndexOfMatch(firstIndex);
}

int TSpirometryRecordListReadOnly::IndexOfInternetPatientID(int id, int firstIndex) const
{
    Policy()->FSearchMode = srsmInternetPatientId;
    Policy()->FInternetPatientId = id;
    return IndexOfMatch(firstIndex);
}

// TSpirometryRecordList

TSpirometryRecordContainer *TSpirometryRecordList::getSpirometryRecordContainer(int i) const
{
    return static_cast<TSpirometryRecordContainer *>(GetContainer(i));
}

TSpirometryRecord *TSpirometryRecordList::getSpirometryRecord(int i) const
{
    // Raises for a read-only record; callers that only look should use
    // getSpirometryRecordReadOnly.
    return getSpirometryRecordContainer(i)->Editable();
}

const TSpirometryRecordReadOnly *TSpirometryRecordList::getSpirometryRecordReadOnly(int i) const
{
    return getSpirometryRecordContainer(i)->Locked();
}

void TSpirometryRecordList::Sort(TRecordSortMode mode)
{
    FSortMode = mode;
    RunSort();
}

void TSpirometryRecordList::DoSort()
{
    if (const TListSortCompare compare = ComparerOf(FSortMode))
        SortWith(compare);
}

// TSpirometryRecordReadOnlyObjectList

const TSpirometryRecordReadOnly *TSpirometryRecordReadOnlyObjectList::getByIndex(int i) const
{
    return &CheckedCast<TSpirometryRecordReadOnly>(*GetItem(i));
}

void TSpirometryRecordReadOnlyObjectList::Sort(TRecordSortMode mode)
{
    FSortMode = mode;
    DoSort();
}

void TSpirometryRecordReadOnlyObjectList::DoSort()
{
    if (const TListSortCompare compare = ComparerOf(FSortMode))
        SortWith(compare);
}
