#pragma once
// Complexes: windows of three consecutive periods, rest-work-rest or work-rest-work, each scored
// from the daily minima, means and maxima of its periods by a fixed four-class linear classifier.
// The score (1 to 4) is the class with the largest total.

#include "analysis/ucalcobjects_periods.h"
#include "foundation/jarnmath.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TTextFile;

class TOneComplex
{
public:
    virtual ~TOneComplex() = default;
    // Computes the variables, terms, totals and Utilities2 from the three periods' figures.
    virtual void Calculate() = 0;
    // The weighted term of a class (row 0 to 3) and difference (column); the last column is the
    // class's constant. Outside the table raises ERangeError.
    virtual float getCoeff(int32_t row, int32_t column) const = 0;
    // 0 for rest-work-rest, 1 for work-rest-work.
    virtual int32_t ComplexType() const = 0;
    // Writes the variables, the differences with their class terms, the totals and the score.
    virtual void DumpEverything(TTextFile &f) const = 0;

    // i from 0 to 2; other i raise ERangeError.
    TExtendedMaxMinMeanTotalSDReadOnly *getMin(int32_t i) const;
    TExtendedMaxMinMeanTotalSDReadOnly *getMean(int32_t i) const;
    TExtendedMaxMinMeanTotalSDReadOnly *getMax(int32_t i) const;
    int32_t getPeriodIndex(int32_t i) const;
    TOnePeriod *getPeriod(int32_t i) const;
    // i from 0 to 3.
    long double getTotal(int32_t i) const;
    float Utilities2() const { return FUtilities2; }
    bool Quality() const { return FQuality; }
    void setQuality(bool value) { FQuality = value; }
    QString ShortComplexDesc() const;
    QString LongComplexDesc() const { return ShortComplexDesc(); }

    // Makes the period at periodIndex of the list position i of the window.
    void setPeriod(int32_t i, const TPeriodListReadOnly &periods, int32_t periodIndex);

    // The variables both kinds share (their meanings differ by kind) and the first difference.
    long double a() const { return fa; }
    long double b() const { return fb; }
    long double c() const { return fc; }
    long double d() const { return fd; }
    long double e() const { return fe; }
    long double f() const { return ff; }
    long double g() const { return fg; }
    long double h() const { return fh; }
    long double amb() const { return famb; }

protected:
    // Sums each row into its total and scores the class with the largest total, the lowest
    // winning a tie.
    template <size_t Columns> void Score(const std::array<std::array<long double, Columns>, 4> &coeffs);
    // The dump of either kind: its variables a, b, ... in order, and one row per difference (labelled
    // "a - b," and so on) with term(class, column) of that difference's column.
    void DumpFigures(TTextFile &f, const std::vector<long double> &variables,
                     const std::vector<QString> &rows, const std::vector<long double> &differences,
                     const std::function<long double(int32_t, int32_t)> &term) const;

    const TPeriodListReadOnly *FPeriods = nullptr;
    std::array<int32_t, 3> FPeriodIndices{-1, -1, -1};
    std::array<long double, 4> ftotals{};
    float FUtilities2 = 0;
    bool FQuality = false;
    long double fa = 0, fb = 0, fc = 0, fd = 0, fe = 0, ff = 0, fg = 0, fh = 0;
    long double famb = 0;
};

class TOneRWRComplex : public TOneComplex
{
public:
    void Calculate() override;
    float getCoeff(int32_t row, int32_t column) const override;
    int32_t ComplexType() const override { return 0; }
    void DumpEverything(TTextFile &f) const override;
    long double cmd() const { return fcmd; }
    long double ame() const { return fame; }
    long double fmg() const { return ffmg; }
    long double hmd() const { return fhmd; }

private:
    std::array<std::array<long double, 6>, 4> fcoeffs{};
    long double fcmd = 0, fame = 0, ffmg = 0, fhmd = 0;
};

class TOneWRWComplex : public TOneComplex
{
public:
    void Calculate() override;
    float getCoeff(int32_t row, int32_t column) const override;
    int32_t ComplexType() const override { return 1; }
    void DumpEverything(TTextFile &f) const override;
    long double i() const { return fi; }
    long double j() const { return fj; }
    long double amc() const { return famc; }
    long double amd() const { return famd; }
    long double emf() const { return femf; }
    long double amg() const { return famg; }
    long double emh() const { return femh; }
    long double imj() const { return fimj; }

private:
    std::array<std::array<long double, 8>, 4> fcoeffs{};
    long double fi = 0, fj = 0;
    long double famc = 0, famd = 0, femf = 0, famg = 0, femh = 0, fimj = 0;
};

using TComplexItems = std::vector<std::unique_ptr<TOneComplex>>;

class TComplexListReadOnly
{
public:
    explicit TComplexListReadOnly(TComplexItems *items) : FItems(items) {}
    virtual ~TComplexListReadOnly() = default;
    int32_t Count() const { return static_cast<int32_t>(FItems->size()); }
    // Out-of-range indexes raise ERangeError.
    TOneComplex *getByIndex(int32_t i) const;
    // One line per complex: its kind, its score and its periods' minima, means and maxima.
    void ToFile(TTextFile &f) const;

protected:
    TComplexItems *FItems;
};

class TComplexList : public TComplexListReadOnly
{
public:
    using TComplexListReadOnly::TComplexListReadOnly;
    void Add(std::unique_ptr<TOneComplex> complex);
    void Insert(int32_t index, std::unique_ptr<TOneComplex> complex);
    void Clear() { FItems->clear(); }
    // Builds and scores a complex for every window of three periods that all have a known work
    // state and days with readings.
    void Finalise(const TPeriodListReadOnly &periods);
};

class TComplexListContainer
{
public:
    TComplexListContainer();
    TComplexListReadOnly *Locked() const { return FReadOnly.get(); }
    TComplexList *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TComplexItems> FItems;
    std::unique_ptr<TComplexListReadOnly> FReadOnly;
    std::unique_ptr<TComplexList> FEditable;
};
