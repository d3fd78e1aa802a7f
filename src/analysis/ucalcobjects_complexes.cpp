/*
 * Slides a window of three periods along the period list and scores each window that has usable
 * data. TComplexList::Finalise picks the kind of complex, ties it to its periods with setPeriod,
 * then calls Calculate. Calculate reduces the periods' figures to variables and their differences,
 * FillTerms weights these per class, and Score sums the terms and picks the class. A complex keeps
 * indexes into the period list, not copies of its figures.
 */
#include "analysis/ucalcobjects_complexes.h"

#include "foundation/jarnmath_routines.h"

namespace {

// The classifier's weights per class (row) and difference (column), and each class's constant.
constexpr long double cRWRWeights[4][5] = {{-0.129L, 0.034L, 0.109L, -0.030L, -0.038L},
                                           {-0.128L, 0.020L, 0.130L, 0.001L, -0.018L},
                                           {-0.124L, -0.011L, 0.176L, 0.001L, 0.003L},
                                           {-0.178L, 0.032L, 0.327L, -0.043L, 0.003L}};
constexpr long double cRWRConstants[4] = {-2.073L, -2.107L, -2.635L, -4.901L};

// The columns follow the order in which TOneWRWComplex::Calculate passes its differences, so the
// two have to change together.
constexpr long double cWRWWeights[4][7] = {{-0.068L, -0.043L, 0.094L, -0.037L, 0.013L, 0.009L, -0.017L},
                                           {-0.084L, -0.044L, 0.166L, -0.017L, 0.008L, -0.009L, 0.004L},
                                           {-0.030L, 0.065L, -0.025L, 0.002L, 0.032L, -0.015L, 0.056L},
                                           {-0.149L, -0.057L, 0.361L, -0.036L, 0.012L, -0.002L, 0.021L}};
constexpr long double cWRWConstants[4] = {-2.925L, -2.369L, -3.489L, -6.595L};

void CheckIndex(int32_t i, int32_t count, const char *what)
{
    if (i < 0 || i >= count)
        throw ERangeError(
            QStringLiteral("Complex %1 index %2 is out of range").arg(QLatin1String(what)).arg(i));
}

// Fills the terms: weight times difference, then the constant in the last column.
template <size_t Differences>
void FillTerms(std::array<std::array<long double, Differences + 1>, 4> &coeffs,
               const long double (&weights)[4][Differences], const long double (&constants)[4],
               const std::array<long double, Differences> &differences)
{
    for (size_t row = 0; row < 4; ++row) {
        // With a first difference of -20, row 0 of the rest-work-rest table gives -0.129 * -20 =
        // 2.58.
        for (size_t column = 0; column < Differences; ++column)
            coeffs[row][column] = weights[row][column] * differences[column];
        coeffs[row][Differences] = constants[row];
    }
}

} // namespace

TExtendedMaxMinMeanTotalSDReadOnly *TOneComplex::getMin(int32_t i) const
{
    return getPeriod(i)->Mins();
}

TExtendedMaxMinMeanTotalSDReadOnly *TOneComplex::getMean(int32_t i) const
{
    return getPeriod(i)->Means();
}

TExtendedMaxMinMeanTotalSDReadOnly *TOneComplex::getMax(int32_t i) const
{
    return getPeriod(i)->Maxs();
}

int32_t TOneComplex::getPeriodIndex(int32_t i) const
{
    CheckIndex(i, 3, "period");
    return FPeriodIndices[static_cast<size_t>(i)];
}

TOnePeriod *TOneComplex::getPeriod(int32_t i) const
{
    // Two steps: the window position becomes a list index, then the list is asked for that item.
    // In a window starting at period 4, i = 2 leads to item 6.
    return FPeriods->getByIndex(getPeriodIndex(i));
}

long double TOneComplex::getTotal(int32_t i) const
{
    CheckIndex(i, 4, "total");
    return ftotals[static_cast<size_t>(i)];
}

QString TOneComplex::ShortComplexDesc() const
{
    return ComplexType() == 0 ? QStringLiteral("Rest-Work-Rest") : QStringLiteral("Work-Rest-Work");
}

void TOneComplex::setPeriod(int32_t i, const TPeriodListReadOnly &periods, int32_t periodIndex)
{
    CheckIndex(i, 3, "period");
    // Only the address is kept, so the list has to outlive the complex, and its items have to keep
    // their places.
    FPeriods = &periods;
    FPeriodIndices[static_cast<size_t>(i)] = periodIndex;
}

template <size_t Columns>
void TOneComplex::Score(const std::array<std::array<long double, Columns>, 4> &coeffs)
{
    for (size_t row = 0; row < 4; ++row)
        ftotals[row] = SumExtended(coeffs[row]);
    // IndexOfMaximum counts from 0 and the classes from 1: totals of 1, 3, 2 and 0 give index 1
    // and so a score of 2.
    FUtilities2 = static_cast<float>(1 + IndexOfMaximum(ftotals));
}

void TOneRWRComplex::Calculate()
{
    // Periods: 0 rest, 1 work, 2 rest.
    fa = getMean(0)->Mean();
    // The highest of the work period's daily means: 420 for days with means of 400, 420 and 410.
    // It differs from fd, which averages the daily maxima.
    fb = getMean(1)->Max();
    fc = getMean(2)->Max();
    fd = getMax(1)->Mean();
    fe = getMean(1)->Mean();
    ff = getMean(0)->Min();
    fg = getMean(1)->Min();
    fh = getMax(2)->Mean();
    famb = fa - fb;
    fcmd = fc - fd;
    fame = fa - fe;
    ffmg = ff - fg;
    fhmd = fh - fd;
    // The order here is the column order of cRWRWeights and of the rows that DumpEverything
    // writes; a swap would weight a difference with another's factor.
    FillTerms<5>(fcoeffs, cRWRWeights, cRWRConstants, {famb, fcmd, fame, ffmg, fhmd});
    Score(fcoeffs);
}

float TOneRWRComplex::getCoeff(int32_t row, int32_t column) const
{
    CheckIndex(row, 4, "row");
    CheckIndex(column, 6, "column");
    return static_cast<float>(fcoeffs[static_cast<size_t>(row)][static_cast<size_t>(column)]);
}

void TOneWRWComplex::Calculate()
{
    // Periods: 0 work, 1 rest, 2 work.
    fa = getMean(1)->Mean();
    fb = getMean(0)->Max();
    fc = getMean(0)->Min();
    fd = getMean(0)->Mean();
    fe = getMin(1)->Mean();
    ff = getMax(0)->Mean();
    fg = getMin(0)->Mean();
    fh = getMean(2)->Max();
    fi = getMax(1)->Mean();
    fj = getMax(2)->Mean();
    famb = fa - fb;
    famc = fa - fc;
    famd = fa - fd;
    femf = fe - ff;
    famg = fa - fg;
    femh = fe - fh;
    fimj = fi - fj;
    FillTerms<7>(fcoeffs, cWRWWeights, cWRWConstants, {famb, famc, famd, femf, famg, femh, fimj});
    Score(fcoeffs);
}

float TOneWRWComplex::getCoeff(int32_t row, int32_t column) const
{
    CheckIndex(row, 4, "row");
    // Seven differences and the constant make eight columns, against six for the other kind.
    CheckIndex(column, 8, "column");
    return static_cast<float>(fcoeffs[static_cast<size_t>(row)][static_cast<size_t>(column)]);
}

TOneComplex *TComplexListReadOnly::getByIndex(int32_t i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError(QStringLiteral("TComplexList item %1 is not available").arg(i));
    return (*FItems)[static_cast<size_t>(i)].get();
}

void TComplexList::Add(std::unique_ptr<TOneComplex> complex)
{
    FItems->push_back(std::move(complex));
}

void TComplexList::Insert(int32_t index, std::unique_ptr<TOneComplex> complex)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw ERangeError(QStringLiteral("TComplexList item %1 is not available").arg(index));
    FItems->insert(FItems->begin() + index, std::move(complex));
}

void TComplexList::Finalise(const TPeriodListReadOnly &periods)
{
    // Windows overlap: five periods give windows starting at 0, 1 and 2, and fewer than three give
    // none. New complexes are added behind those the list already holds.
    for (int32_t first = 0; first + 2 < periods.Count(); ++first) {
        std::unique_ptr<TOneComplex> complex;
        // The first period's state alone chooses the kind. A tsNotSure start falls to the second
        // branch, but the check below then drops that window.
        if (periods.getByIndex(first)->Working() == tsYes)
            complex = std::make_unique<TOneWRWComplex>();
        else
            complex = std::make_unique<TOneRWRComplex>();
        bool valid = true;
        for (int32_t j = 0; j < 3; ++j) {
            const TOnePeriod &period = *periods.getByIndex(first + j);
            if (period.Working() == tsNotSure || period.Mins()->Count() == 0)
                valid = false;
            complex->setPeriod(j, periods, first + j);
        }
        if (!valid)
            continue;
        // Calculate reads all three periods, so it has to follow the loop that sets them, and it
        // has to come before the move, which leaves the pointer empty.
        complex->Calculate();
        Add(std::move(complex));
    }
}

TComplexListContainer::TComplexListContainer()
    : FItems(std::make_unique<TComplexItems>()),
      FReadOnly(std::make_unique<TComplexListReadOnly>(FItems.get())),
      FEditable(std::make_unique<TComplexList>(FItems.get()))
{
}
