#pragma once
// Statistics accumulators that every analysis of a record is built from. Each is used in three
// phases: Initialise, Update once per value, Finalise; the derived figures (mean, SD, SEM, mode)
// are current only after Finalise, which leaves the running sums alone so that more values may be
// fed and Finalise run again over the whole set.

#include "foundation/aggregatetype.h"
#include "foundation/jarnlists_lighter.h"
#include "foundation/sysutils.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TTextFile;

// Multipliers of the normal-theory bounds, kept at exactly these decimal values.
constexpr long double cNormal95 = 1.96L;
constexpr long double cNormal99 = 2.57L;
constexpr long double cNormal999 = 3.39L;
constexpr long double cNormal90 = 1.645L;

// Sample standard deviation (divisor n - 1) and standard error from the running sums, by the
// sum-of-squares formula; both 0 for fewer than two values or when rounding makes the variance
// negative.
void SampleSpread(long double sumOfSquares, long double total, int32_t count, long double &sd,
                  long double &sem);
// Raises EInvalidOp for a NaN or an infinity, which would otherwise turn every figure into NaN.
void CheckFinite(long double value);

// The bounds and the figures by aggregate type shared by the integer and Extended accumulators;
// bounds are computed on each call from the Mean, SD and SEM of the view that derives from this.
template <typename View> class TAccumulatorFigures
{
public:
    // atMode and atSD are not handed out this way and raise.
    long double getValue(TAggregateType aggregate) const
    {
        const View &view = *static_cast<const View *>(this);
        switch (aggregate) {
        case atMin:
            return view.Min();
        case atMean:
            return view.Mean();
        case atMax:
            return view.Max();
        case atCount:
            return view.Count();
        case atTotal:
            return view.Total();
        case atU95CISDN:
            return Upper95SDNormal();
        case atL95CISDN:
            return Lower95SDNormal();
        case atU95CISEMN:
            return Upper95SEMNormal();
        case atL95CISEMN:
            return Lower95SEMNormal();
        default:
            throw Exception(View::cUnsupportedAggregate);
        }
    }
    long double UpperSEM() const { return Mean() + SEM(); }
    long double LowerSEM() const { return Mean() - SEM(); }
    long double Upper95SEMNormal() const { return Mean() + cNormal95 * SEM(); }
    long double Lower95SEMNormal() const { return Mean() - cNormal95 * SEM(); }
    long double Upper99SEMNormal() const { return Mean() + cNormal99 * SEM(); }
    long double Lower99SEMNormal() const { return Mean() - cNormal99 * SEM(); }
    long double Upper999SEMNormal() const { return Mean() + cNormal999 * SEM(); }
    long double Lower999SEMNormal() const { return Mean() - cNormal999 * SEM(); }
    long double Upper95SDNormal() const { return Mean() + cNormal95 * SD(); }
    long double Lower95SDNormal() const { return Mean() - cNormal95 * SD(); }
    long double Upper90SDNormal() const { return Mean() + cNormal90 * SD(); }
    long double Lower90SDNormal() const { return Mean() - cNormal90 * SD(); }

private:
    long double Mean() const { return static_cast<const View *>(this)->Mean(); }
    long double SD() const { return static_cast<const View *>(this)->SD(); }
    long double SEM() const { return static_cast<const View *>(this)->SEM(); }
};

// ---- Integer accumulator ----

class TIntegerMaxMinMeanTotalSDBase
{
public:
    int32_t fmax = 0;
    int32_t fmin = 0;
    int32_t ftotal = 0;
    long double fmean = 0;
    long double fsd = 0;
    long double fsem = 0;
    int32_t fcount = 0;
    long double fsxx = 0;
};

class TIntegerMaxMinMeanTotalSDReadOnly : public TAccumulatorFigures<TIntegerMaxMinMeanTotalSDReadOnly>
{
public:
    explicit TIntegerMaxMinMeanTotalSDReadOnly(TIntegerMaxMinMeanTotalSDBase *base) : FBase(base) {}
    virtual ~TIntegerMaxMinMeanTotalSDReadOnly() = default;

    int32_t Min() const { return FBase->fmin; }
    int32_t Max() const { return FBase->fmax; }
    int32_t Total() const { return FBase->ftotal; }
    int32_t Count() const { return FBase->fcount; }
    long double Mean() const { return FBase->fmean; }
    long double SD() const { return FBase->fsd; }
    long double SEM() const { return FBase->fsem; }

    static constexpr const char *cUnsupportedAggregate =
        "TIntegerMaxMinMeanTotalSD: Unsupported aggregate type.";

protected:
    TIntegerMaxMinMeanTotalSDBase *FBase;
};

class TIntegerMaxMinMeanTotalSD : public TIntegerMaxMinMeanTotalSDReadOnly
{
public:
    using TIntegerMaxMinMeanTotalSDReadOnly::TIntegerMaxMinMeanTotalSDReadOnly;
    void Initialise();
    // Raises EIntOverflow, leaving the accumulator unchanged, when the total or count would
    // leave the 32-bit range.
    void Update(int32_t value);
    void Finalise();
};

// Holds the figures and both views in itself (a calculation makes thousands of accumulators); the
// views point into it, so it is neither copied nor moved. The views are handles, hence mutable.
class TIntegerMaxMinMeanTotalSDContainer
{
public:
    TIntegerMaxMinMeanTotalSDContainer() { FEditable.Initialise(); }
    TIntegerMaxMinMeanTotalSDContainer(const TIntegerMaxMinMeanTotalSDContainer &) = delete;
    TIntegerMaxMinMeanTotalSDContainer &operator=(const TIntegerMaxMinMeanTotalSDContainer &) = delete;
    virtual ~TIntegerMaxMinMeanTotalSDContainer() = default;
    TIntegerMaxMinMeanTotalSDReadOnly *Locked() const { return &FReadOnly; }
    TIntegerMaxMinMeanTotalSD *Editable() const { return &FEditable; }

private:
    TIntegerMaxMinMeanTotalSDBase FBase;
    mutable TIntegerMaxMinMeanTotalSD FEditable{&FBase};
    mutable TIntegerMaxMinMeanTotalSDReadOnly FReadOnly{&FBase};
};

// ---- Extended accumulator ----

class TExtendedMaxMinMeanTotalSDBase
{
public:
    long double fmax = 0;
    long double fmin = 0;
    long double ftotal = 0;
    long double fmean = 0;
    long double fsd = 0;
    long double fsem = 0;
    int32_t fcount = 0;
    long double fsxx = 0;
};

class TExtendedMaxMinMeanTotalSDReadOnly : public TAccumulatorFigures<TExtendedMaxMinMeanTotalSDReadOnly>
{
public:
    explicit TExtendedMaxMinMeanTotalSDReadOnly(TExtendedMaxMinMeanTotalSDBase *base) : FBase(base) {}
    virtual ~TExtendedMaxMinMeanTotalSDReadOnly() = default;

    long double Min() const { return FBase->fmin; }
    long double Mean() const { return FBase->fmean; }
    long double Max() const { return FBase->fmax; }
    long double Total() const { return FBase->ftotal; }
    long double SD() const { return FBase->fsd; }
    long double SEM() const { return FBase->fsem; }
    int32_t Count() const { return FBase->fcount; }
    // The sum of the squares of the values fed.
    long double SumOfSquares() const { return FBase->fsxx; }
    // SD / Mean, and 0 when the mean is 0.
    long double CoefficientOfVariance() const;
    // Writes Min, Mean and Max, separated by commas, each in the default real text; no line end.
    void ToFile(TTextFile &f) const;

    static constexpr const char *cUnsupportedAggregate =
        "TExtendedMaxMinMeanTotalSD: Unsupported aggregate type.";

protected:
    TExtendedMaxMinMeanTotalSDBase *FBase;
};

class TExtendedMaxMinMeanTotalSD : public TExtendedMaxMinMeanTotalSDReadOnly
{
public:
    using TExtendedMaxMinMeanTotalSDReadOnly::TExtendedMaxMinMeanTotalSDReadOnly;
    void Initialise();
    // A value that is not a finite number raises EInvalidOp and is not counted. Always inline: a
    // calculation feeds every reading to several accumulators, and GCC would otherwise call it.
    [[gnu::always_inline]] void Update(long double value)
    {
        if (!__builtin_isfinite(value)) [[unlikely]]
            CheckFinite(value);
        int32_t count = 0;
        if (__builtin_add_overflow(FBase->fcount, 1, &count)) [[unlikely]]
            count = CheckedAdd(FBase->fcount, 1);
        if (value < FBase->fmin)
            FBase->fmin = value;
        if (FBase->fmax < value)
            FBase->fmax = value;
        FBase->ftotal += value;
        FBase->fsxx += value * value;
        FBase->fcount = count;
    }
    // The values in order, as Update would take them one by one (those before one that raises stay
    // counted).
    void Update(std::span<const long double> values);
    void Finalise();
    void Copy(const TExtendedMaxMinMeanTotalSDReadOnly &source);
};

// Held like the integer accumulator's container.
class TExtendedMaxMinMeanTotalSDContainer
{
public:
    TExtendedMaxMinMeanTotalSDContainer() { FEditable.Initialise(); }
    TExtendedMaxMinMeanTotalSDContainer(const TExtendedMaxMinMeanTotalSDContainer &) = delete;
    TExtendedMaxMinMeanTotalSDContainer &operator=(const TExtendedMaxMinMeanTotalSDContainer &) = delete;
    virtual ~TExtendedMaxMinMeanTotalSDContainer() = default;
    TExtendedMaxMinMeanTotalSDReadOnly *Locked() const { return &FReadOnly; }
    TExtendedMaxMinMeanTotalSD *Editable() const { return &FEditable; }

private:
    TExtendedMaxMinMeanTotalSDBase FBase;
    mutable TExtendedMaxMinMeanTotalSD FEditable{&FBase};
    mutable TExtendedMaxMinMeanTotalSDReadOnly FReadOnly{&FBase};
};

// ---- List of Extended accumulators ----

using TExtendedMaxMinMeanTotalSDItems = std::vector<std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer>>;

class TExtendedMaxMinMeanTotalSDListReadOnly
{
public:
    explicit TExtendedMaxMinMeanTotalSDListReadOnly(TExtendedMaxMinMeanTotalSDItems *list) : FList(list) {}
    virtual ~TExtendedMaxMinMeanTotalSDListReadOnly() = default;
    int32_t Count() const { return static_cast<int32_t>(FList->size()); }
    // Out-of-range indexes raise ERangeError. Inline: the curves reach a bin's accumulator at every
    // reading.
    TExtendedMaxMinMeanTotalSDReadOnly *getByIndex(int32_t index) const
    {
        return ContainerAt(index)->Locked();
    }

protected:
    TExtendedMaxMinMeanTotalSDContainer *ContainerAt(int32_t index) const
    {
        if (index < 0 || index >= Count()) [[unlikely]]
            RaiseIndexError(index);
        return (*FList)[static_cast<size_t>(index)].get();
    }
    [[noreturn]] void RaiseIndexError(int32_t index) const;
    TExtendedMaxMinMeanTotalSDItems *FList;
};

class TExtendedMaxMinMeanTotalSDList : public TExtendedMaxMinMeanTotalSDListReadOnly
{
public:
    using TExtendedMaxMinMeanTotalSDListReadOnly::TExtendedMaxMinMeanTotalSDListReadOnly;
    TExtendedMaxMinMeanTotalSD *getByIndex(int32_t index) const { return ContainerAt(index)->Editable(); }
    void Add(std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item);
    void Insert(int32_t index, std::unique_ptr<TExtendedMaxMinMeanTotalSDContainer> item);
    void Delete(int32_t index);
    void Clear();
    // Replaces the items with new accumulators holding copies of the source's, in order.
    void Copy(const TExtendedMaxMinMeanTotalSDListReadOnly &source);
};

// Held like the accumulators' containers.
class TExtendedMaxMinMeanTotalSDListContainer : public TObject
{
public:
    TExtendedMaxMinMeanTotalSDListContainer() = default;
    TExtendedMaxMinMeanTotalSDListContainer(const TExtendedMaxMinMeanTotalSDListContainer &) = delete;
    TExtendedMaxMinMeanTotalSDListContainer &
    operator=(const TExtendedMaxMinMeanTotalSDListContainer &) = delete;
    ~TExtendedMaxMinMeanTotalSDListContainer() override = default;
    int32_t Count() const { return FReadOnly.Count(); }
    TExtendedMaxMinMeanTotalSDListReadOnly *Locked() const { return &FReadOnly; }
    TExtendedMaxMinMeanTotalSDList *Editable() const { return &FEditable; }

private:
    TExtendedMaxMinMeanTotalSDItems FList;
    mutable TExtendedMaxMinMeanTotalSDList FEditable{&FList};
    mutable TExtendedMaxMinMeanTotalSDListReadOnly FReadOnly{&FList};
};

// Lists of accumulator lists (one list per bin, say), owned unless the list is a Copy, which shares
// the other's lists. Out-of-range indexes raise EJarnListException.
class TExtendedMaxMinMeanTotalSDListOfLists
    : public TVerySimpleListOf<TExtendedMaxMinMeanTotalSDListContainer>
{
};

// ---- Integer accumulator with mode ----

class TIntegerModeRec : public TObject
{
public:
    explicit TIntegerModeRec(int32_t value = 0, int32_t count = 0) : value(value), count(count) {}
    int32_t value;
    int32_t count; // how many times the value was fed
};

// The distinct values in the order in which each was first fed, owned unless the list is a Copy,
// which shares the other's records. Out-of-range indexes raise EJarnListException.
class TIntegerModeRecList : public TVerySimpleListOf<TIntegerModeRec>
{
public:
    // The first record of the value; nullptr when none.
    TIntegerModeRec *Find(int32_t value) const;
    // Largest value first.
    void SortByValue();
    // Most frequent first.
    void SortByCount();

private:
    void SortBy(int32_t TIntegerModeRec::*field);
};

class TIntegerMaxMinModeTotalBase
{
public:
    TIntegerMaxMinModeTotalBase();
    std::unique_ptr<TIntegerModeRecList> fModeData;
    int32_t fmax = 0;
    int32_t fmin = 0;
    int32_t ftotal = 0;
    int32_t fMode = 0;
    int32_t fCount = 0;
};

class TIntegerMaxMinModeTotalReadOnly
{
public:
    explicit TIntegerMaxMinModeTotalReadOnly(TIntegerMaxMinModeTotalBase *base) : FBase(base) {}
    virtual ~TIntegerMaxMinModeTotalReadOnly() = default;

    int32_t Max() const { return FBase->fmax; }
    int32_t Min() const { return FBase->fmin; }
    int32_t Total() const { return FBase->ftotal; }
    int32_t Mode() const { return FBase->fMode; }
    int32_t Count() const { return FBase->fCount; }
    // The i-th distinct value, in order of first appearance.
    int32_t getValue(int32_t index) const;
    // How often the i-th distinct value was fed.
    int32_t getCounts(int32_t index) const;
    // The i-th value's share of Count, a fraction from 0 to 1.
    float Percentage(int32_t index) const;

protected:
    friend class TIntegerMaxMinModeTotal;
    TIntegerMaxMinModeTotalBase *FBase;
};

class TIntegerMaxMinModeTotal : public TIntegerMaxMinModeTotalReadOnly
{
public:
    using TIntegerMaxMinModeTotalReadOnly::TIntegerMaxMinModeTotalReadOnly;
    void Initialise();
    // Raises EIntOverflow, leaving the accumulator unchanged, when the total, the count or the
    // value's count would leave the 32-bit range.
    void Update(int32_t Value);
    // On a tie the value fed first is the mode.
    void Finalise();
    // The copy gets its own table with the same values and counts in the same order.
    void Copy(const TIntegerMaxMinModeTotalReadOnly &source);

private:
    // A value not fed before, apart from Update: most values are repeats.
    [[gnu::noinline]] void AddFirstOf(int32_t value);
};

// Held like the accumulators' containers.
class TIntegerMaxMinModeTotalContainer
{
public:
    TIntegerMaxMinModeTotalContainer() = default;
    TIntegerMaxMinModeTotalContainer(const TIntegerMaxMinModeTotalContainer &) = delete;
    TIntegerMaxMinModeTotalContainer &operator=(const TIntegerMaxMinModeTotalContainer &) = delete;
    virtual ~TIntegerMaxMinModeTotalContainer() = default;
    TIntegerMaxMinModeTotalReadOnly *Locked() const { return &FReadOnly; }
    TIntegerMaxMinModeTotal *Editable() const { return &FEditable; }

private:
    TIntegerMaxMinModeTotalBase FBase;
    mutable TIntegerMaxMinModeTotal FEditable{&FBase};
    mutable TIntegerMaxMinModeTotalReadOnly FReadOnly{&FBase};
};
