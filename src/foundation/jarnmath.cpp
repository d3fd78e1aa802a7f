/*
 * Gathers running figures over a series of readings: count, total and extremes, and from them
 * either the mean with its spread or the most frequent value. Initialise sets the extremes to
 * sentinels, Update folds readings in, and Finalise derives the remaining figures and turns the
 * sentinels of an empty series into zeros, so the calls must come in that order. The integer
 * accumulators check their sums before they change a field, while a run of extended values keeps
 * what it took before a refused one. Extended accumulators can also be kept in a list that owns
 * them and copies them item by item.
 */
#include "foundation/jarnmath.h"

#include "foundation/fileio.h"
#include "foundation/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t cMaxInteger = std::numeric_limits<int32_t>::max();
constexpr int32_t cMinInteger = std::numeric_limits<int32_t>::min();
constexpr long double cMaxExtended = std::numeric_limits<long double>::max();

} // namespace

// Works from sums alone, so no reading has to be kept. For 2, 4 and 6 the squares sum to 56 and
// the total is 12: (56 - 144 / 3) / 2 gives a variance of 4, an sd of 2 and an sem of about 1.155.
// The total comes in as long double, so squaring it cannot overflow an integer.
void SampleSpread(long double sumOfSquares, long double total, int32_t count, long double &sd,
                  long double &sem)
{
    sd = 0;
    sem = 0;
    // A single reading has no spread, and count - 1 would divide by zero.
    if (count < 2)
        return;
    const long double variance = (sumOfSquares - total * total / count) / (count - 1);
    // Rounding can make the variance of nearly equal values slightly negative.
    if (variance >= 0) {
        sd = std::sqrt(variance);
        sem = sd / std::sqrt(static_cast<long double>(count));
    }
}

// Refuses infinities as well as NaN; either would spoil the running sums for good.
void CheckFinite(long double value)
{
    if (!std::isfinite(value))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

namespace {

// The accumulators take every reading of a record: their checks cost nothing until one fails.
inline int32_t SumOrRaise(int32_t a, int32_t b)
{
    int32_t sum = 0;
    // The built-in addition reports overflow without undefined behaviour. Only then are the
    // operands handed to CheckedAdd, which is relied on to raise.
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        return CheckedAdd(a, b);
    return sum;
}

} // namespace

// ---- Integer accumulator ----

void TIntegerMaxMinMeanTotalSD::Initialise()
{
    *FBase = TIntegerMaxMinMeanTotalSDBase();
    // Starting the minimum at the largest integer and the maximum at the smallest lets the first
    // reading replace both, with no special case in Update.
    FBase->fmin = cMaxInteger;
    FBase->fmax = cMinInteger;
}

void TIntegerMaxMinMeanTotalSD::Update(int32_t value)
{
    // Check before changing anything, so that a refused value leaves no trace.
    const int32_t total = SumOrRaise(FBase->ftotal, value);
    const int32_t count = SumOrRaise(FBase->fcount, 1);
    FBase->fmin = std::min(FBase->fmin, value);
    FBase->fmax = std::max(FBase->fmax, value);
    FBase->ftotal = total;
    // The cast comes before the multiplication, so 100000 squared is worked out as a long double
    // and does not overflow 32 bits.
    FBase->fsxx += static_cast<long double>(value) * value;
    FBase->fcount = count;
}

// With readings present this writes only the mean, sd and sem, so more can be added and Finalise
// called again. After an empty series the extremes are real zeros: without a new Initialise, a
// following 5 would leave the minimum at 0.
void TIntegerMaxMinMeanTotalSD::Finalise()
{
    if (FBase->fcount == 0) {
        FBase->fmin = 0;
        FBase->fmax = 0;
        FBase->fmean = 0;
    } else {
        FBase->fmean = static_cast<long double>(FBase->ftotal) / FBase->fcount;
    }
    SampleSpread(FBase->fsxx, FBase->ftotal, FBase->fcount, FBase->fsd, FBase->fsem);
}

// ---- Extended accumulator ----

long double TExtendedMaxMinMeanTotalSDReadOnly::CoefficientOfVariance() const
{
    // A mean of zero would divide by zero and gives 0 instead. Otherwise the result is a plain
    // ratio with the sign of the mean: an sd of 2 and a mean of 4 give 0.5.
    if (Mean() == 0)
        return 0;
    return SD() / Mean();
}

// The order is minimum, mean, maximum. No line end is written, so the caller can go on with the
// same line.
void TExtendedMaxMinMeanTotalSDReadOnly::ToFile(TTextFile &f) const
{
    WriteExtended(f, Min());
    WriteComma(f);
    WriteExtended(f, Mean());
    WriteComma(f);
    WriteExtended(f, Max());
}

void TExtendedMaxMinMeanTotalSD::Initialise()
{
    *FBase = TExtendedMaxMinMeanTotalSDBase();
    FBase->fmin = cMaxExtended;
    // The negated maximum is needed because the min() of a floating-point type is its smallest
    // positive normal value, not its lowest.
    FBase->fmax = -cMaxExtended;
}

void TExtendedMaxMinMeanTotalSD::Update(std::span<const long double> values)
{
    // Fed one by one, each value waits for the 80-bit stores of the one before; in a run the figures
    // stay in registers (the same comparisons and additions in the same order at the same precision).
    TExtendedMaxMinMeanTotalSDBase &base = *FBase;
    // The sum is formed in 64 bits, as it could itself overflow in 32. Passing this test means
    // that ++count in the loop below cannot overflow.
    if (static_cast<int64_t>(base.fcount) + static_cast<int64_t>(values.size()) >
        std::numeric_limits<int32_t>::max()) {
        // Counted one by one up to the value that overflows, which raises.
        for (const long double value : values)
            Update(value);
        return;
    }
    long double minimum = base.fmin, maximum = base.fmax, total = base.ftotal, squares = base.fsxx;
    int32_t count = base.fcount;
    const auto store = [&] {
        base.fmin = minimum;
        base.fmax = maximum;
        base.ftotal = total;
        base.fsxx = squares;
        base.fcount = count;
    };
    for (const long double value : values) {
        if (!std::isfinite(value)) [[unlikely]] {
            // The locals are written back before CheckFinite throws, so the readings ahead of the
            // bad one count. With 1, NaN, 3 the count and the total each grow by 1, and the 3 is
            // never read.
            store();
            CheckFinite(value);
        }
        ++count;
        if (value < minimum)
            minimum = value;
        if (maximum < value)
            maximum = value;
        total += value;
        squares += value * value;
    }
    store();
}

void TExtendedMaxMinMeanTotalSD::Finalise()
{
    if (FBase->fcount == 0) {
        FBase->fmin = 0;
        FBase->fmax = 0;
        FBase->fmean = 0;
    } else {
        FBase->fmean = FBase->ftotal / FBase->fcount;
    }
    SampleSpread(FBase->fsxx, FBase->ftotal, FBase->fcount, FBase->fsd, FBase->fsem);
}

// The total and the sum of squares are copied along with the finished figures, so the copy can
// take further readings and be finalised again.
void TExtendedMaxMinMeanTotalSD::Copy(const TExtendedMaxMinMeanTotalSDReadOnly &source)
{
    FBase->fcount = source.Count();
    FBase->ftotal = source.Total();
    FBase->fmean = source.Mean();
    FBase->fsd = source.SD();
    FBase->fmin = source.Min();
    FBase->fmax = source.Max();
    FBase->fsxx = source.SumOfSquares();
    FBase->fsem = source.SEM();
}

// ---- List of Extended accumulators ----

void TExtendedMaxMinMeanTotalSDListReadOnly::RaiseIndexError(int32_t index) const
{
    throw ERangeError(
        QStringLiteral("TExtendedMaxMinMeanTotalSDList item %1 is not available, possible range is 0 to %2")
            .arg(index)
            .arg(Count() - 1));
}

void TExtendedMaxMinMeanTotalSDList::Add(std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item)
{
    FList->push_back(std::move(item));
}

void TExtendedMaxMinMeanTotalSDList::Insert(int32_t index,
                                            std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item)
{
    // An index equal to the count appends and has no item to look up. For other indexes the lookup
    // is made for its range check alone, since the iterator arithmetic below checks nothing.
    if (index != Count())
        ContainerAt(index);
    FList->insert(FList->begin() + index, std::move(item));
}

void TExtendedMaxMinMeanTotalSDList::Delete(int32_t index)
{
    // The result is dropped; the call is there to refuse a bad index before erase.
    ContainerAt(index);
    FList->erase(FList->begin() + index);
}

void TExtendedMaxMinMeanTotalSDList::Clear()
{
    FList->clear();
}

void TExtendedMaxMinMeanTotalSDList::Copy(const TExtendedMaxMinMeanTotalSDListReadOnly &source)
{
    // Copies first, so that copying a list onto itself keeps its figures.
    TExtendedMaxMinMeanTotalSDItems copies;
    for (int32_t i = 0; i < source.Count(); ++i) {
        copies.push_back(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
        copies.back()->Editable()->Copy(*source.getByIndex(i));
    }
    // The old items leave with the local list when it goes out of scope. If making a copy throws,
    // this list is still as it was.
    FList->swap(copies);
}

// ---- Integer accumulator with mode ----

void TIntegerModeRecList::SortBy(int32_t TIntegerModeRec::*field)
{
    // Sorts in descending order of the chosen field. The sort is stable, so SortByValue followed
    // by SortByCount leaves equal counts in descending order of value.
    std::stable_sort(FList.begin(), FList.end(), [field](const TObject *a, const TObject *b) {
        return static_cast<const TIntegerModeRec *>(a)->*field >
               static_cast<const TIntegerModeRec *>(b)->*field;
    });
}

// A linear search, since the table has no fixed order; its cost grows with the number of distinct
// values.
TIntegerModeRec *TIntegerModeRecList::Find(int32_t value) const
{
    for (TObject *item : FList)
        if (static_cast<TIntegerModeRec *>(item)->value == value)
            return static_cast<TIntegerModeRec *>(item);
    return nullptr;
}

void TIntegerModeRecList::SortByValue()
{
    SortBy(&TIntegerModeRec::value);
}

void TIntegerModeRecList::SortByCount()
{
    SortBy(&TIntegerModeRec::count);
}

TIntegerMaxMinModeTotalBase::TIntegerMaxMinModeTotalBase()
    : fModeData(std::make_unique<TIntegerModeRecList>()), fmax(cMinInteger), fmin(cMaxInteger)
{
}

// The index is a position in the table as it stands now, so sorting between getValue and getCounts
// would pair a value with the wrong count.
int32_t TIntegerMaxMinModeTotalReadOnly::getValue(int32_t index) const
{
    return FBase->fModeData->getByIndex(index)->value;
}

int32_t TIntegerMaxMinModeTotalReadOnly::getCounts(int32_t index) const
{
    return FBase->fModeData->getByIndex(index)->count;
}

// Gives a fraction, not a figure out of a hundred: 3 of 12 readings give 0.25.
float TIntegerMaxMinModeTotalReadOnly::Percentage(int32_t index) const
{
    return static_cast<float>(static_cast<long double>(getCounts(index)) / Count());
}

void TIntegerMaxMinModeTotal::Initialise()
{
    FBase->fModeData->Clear();
    FBase->fmin = cMaxInteger;
    FBase->fmax = cMinInteger;
    FBase->fMode = 0;
    FBase->ftotal = 0;
    FBase->fCount = 0;
}

void TIntegerMaxMinModeTotal::Update(int32_t Value)
{
    TIntegerModeRecList &table = *FBase->fModeData;
    TIntegerModeRec *record = table.Find(Value);
    // Check before changing anything, so that a refused value leaves no trace.
    const int32_t total = SumOrRaise(FBase->ftotal, Value);
    const int32_t count = SumOrRaise(FBase->fCount, 1);
    // A value not seen before starts at 1, the count that AddFirstOf gives its new record.
    const int32_t recordCount = record ? SumOrRaise(record->count, 1) : 1;
    FBase->fmin = std::min(FBase->fmin, Value);
    FBase->fmax = std::max(FBase->fmax, Value);
    FBase->ftotal = total;
    FBase->fCount = count;
    if (record)
        record->count = recordCount;
    else
        AddFirstOf(Value);
}

void TIntegerMaxMinModeTotal::AddFirstOf(int32_t value)
{
    FBase->fModeData->Add(std::make_unique<TIntegerModeRec>(value, 1));
}

void TIntegerMaxMinModeTotal::Finalise()
{
    if (FBase->fCount == 0) {
        FBase->fmax = 0;
        FBase->fmin = 0;
        FBase->fMode = 0;
    }
    const TIntegerModeRecList &table = *FBase->fModeData;
    int32_t bestCount = 0;
    for (int32_t i = 0; i < table.Count(); ++i) {
        const TIntegerModeRec *record = table.getByIndex(i);
        // The strict comparison lets the earlier record win a tie, so the table order decides. For
        // 4, 9, 9, 4 the mode is 4, but with the table sorted by value 9 stands first and wins. An
        // empty table leaves the mode at the 0 set above.
        if (record->count > bestCount) {
            bestCount = record->count;
            FBase->fMode = record->value;
        }
    }
}

void TIntegerMaxMinModeTotal::Copy(const TIntegerMaxMinModeTotalReadOnly &source)
{
    FBase->fmax = source.Max();
    FBase->fmin = source.Min();
    FBase->fMode = source.Mode();
    FBase->fCount = source.Count();
    FBase->ftotal = source.Total();
    // The records are copied before the table is replaced, so that copying onto itself keeps them.
    auto table = std::make_unique<TIntegerModeRecList>();
    const TIntegerModeRecList &from = *source.FBase->fModeData;
    for (int32_t i = 0; i < from.Count(); ++i)
        table->Add(std::make_unique<TIntegerModeRec>(*from.getByIndex(i)));
    // This destroys the old table with its records, so pointers into it must not be kept across a
    // Copy.
    FBase->fModeData = std::move(table);
}
