#pragma once
// Small numeric routines: polygon area, combinations, sums and rounding to multiples.

#include <QList>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <span>

// The signed shoelace area of the points (positive when counter-clockwise with y upward). There is
// no closing term from the last point back to the first: the caller repeats the first point at
// the end. Fewer than four points raise; an overflowing coordinate product raises EIntOverflow.
double PolygonArea(std::span<const QPoint> points);

// Calls back once for every choice of combination.size() source items with increasing indexes,
// in lexicographic order of the indexes, after writing the chosen items into the combination's
// slots. No slots: one call; more slots than source items: none.
template <typename T>
void ForEachCombination(const QList<T> &source, QList<T> &combination,
                        const std::function<void(QList<T> &)> &callback)
{
    const qsizetype k = combination.size();
    const std::function<void(qsizetype, qsizetype)> fillSlot = [&](qsizetype slot, qsizetype firstIndex) {
        if (slot == k) {
            callback(combination);
            return;
        }
        // Leave enough source items for the slots after this one.
        for (qsizetype i = firstIndex; i <= source.size() - (k - slot); ++i) {
            combination[slot] = source[i];
            fillSlot(slot + 1, i + 1);
        }
    };
    fillSlot(0, 0);
}

long double SumExtended(std::span<const long double> values);
// The index of the first largest value; an empty array raises ERangeError.
int32_t IndexOfMaximum(std::span<const long double> values);
// The smallest multiple of step not below value, and the largest not above it (value first, then
// the step). A step of 0 raises EZeroDivide; a quotient outside 64 bits raises EIntOverflow.
long double RoundUpToMultiple(long double value, long double step);
long double RoundDownToMultiple(long double value, long double step);
// The smallest integer not below value; outside the 32-bit range raises ERangeError.
int32_t RoundUpToInteger(long double value);
