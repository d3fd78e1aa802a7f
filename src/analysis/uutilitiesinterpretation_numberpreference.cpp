#include "analysis/uutilitiesinterpretation_numberpreference.h"

#include "foundation/sysutils.h"

#include <cmath>

float TNumberFrequency::getFrequency(int32_t i) const
{
    if (i < 0 || i > 10)
        throw ERangeError(QStringLiteral("Digit %1 is out of range").arg(i));
    return FFrequencies[static_cast<size_t>(i)];
}

void TNumberFrequency::Initialise()
{
    for (int i = 0; i <= 9; ++i)
        FFrequencies[static_cast<size_t>(i)] = 0;
    FCount = 0;
}

void TNumberFrequency::UpdateOnes(float x)
{
    CountDigit(Whole(x) % 10);
}

void TNumberFrequency::UpdateTens(float x)
{
    CountDigit((Whole(x) % 100) / 10);
}

int32_t TNumberFrequency::Whole(float x)
{
    constexpr int32_t largest = 2147483647;
    if (std::isnan(x) || static_cast<double>(x) > largest)
        throw Exception(QStringLiteral("Cannot calculate for readings greater than %1").arg(largest));
    const int64_t whole = Trunc(std::fabs(static_cast<long double>(x)));
    if (whole > largest)
        throw ERangeError(QStringLiteral("Reading %1 is out of range").arg(static_cast<double>(x)));
    return static_cast<int32_t>(whole);
}

void TNumberFrequency::CountDigit(int32_t digit)
{
    FCount = CheckedAdd(FCount, 1);
    FFrequencies[static_cast<size_t>(digit)] += 1;
}

void TNumberFrequency::Finalise()
{
    if (FCount == 0)
        return;
    for (int i = 0; i <= 9; ++i)
        FFrequencies[static_cast<size_t>(i)] /= static_cast<float>(FCount);
}

TNumberFrequencies::TNumberFrequencies()
    : FOnes(std::make_unique<TNumberFrequency>()), FTens(std::make_unique<TNumberFrequency>())
{
}

void TNumberFrequencies::Update(float x)
{
    const int32_t whole = TNumberFrequency::Whole(x);
    FOnes->CountDigit(whole % 10);
    FTens->CountDigit((whole % 100) / 10);
}
