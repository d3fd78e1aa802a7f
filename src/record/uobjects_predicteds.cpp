/*
 * Computes predicted lung values from sex, age, height and ethnic group with fixed regression
 * equations. Each calculation first passes its inputs through echeckPredictedData, which throws
 * when something is missing. The Knudson ones then return 0 outside the study limits and choose
 * their coefficients by sex and age band. The sums run in long double and are rounded to float at
 * the end; the volumes then go through raceAdjust, the flows do not. There is no shared state, so
 * the functions can be called in any order.
 */
#include "record/uobjects_predicteds.h"

namespace {

bool IsMale(const TPredictedInputs &inputs)
{
    return inputs.Sex == tsMale;
}

// The bounds of the Knudson study population, both included: men 58 to 80 inches tall and 18 to 85
// years old, women 56 to 72 inches and 18 to 88 years. The height is kept in single precision, so it is
// compared with the bounds in single precision: a typed 1.4732 m is just below 1.4732 in extended.
bool WithinKnudsonLimits(const TPredictedInputs &inputs)
{
    const float h = inputs.Height;
    if (IsMale(inputs))
        return inputs.Age >= 18 && inputs.Age <= 85 && h >= 1.4732f && h <= 2.032f;
    return inputs.Age >= 18 && inputs.Age <= 88 && h >= 1.4224f && h <= 1.8288f;
}

// Knudson gives flows in litres per second; they are kept per minute.
float PerMinute(long double litresPerSecond)
{
    // Rounds to float twice, first the litres per second and then the product. Without the inner
    // cast the last digits of some results would differ.
    return static_cast<float>(static_cast<long double>(static_cast<float>(litresPerSecond)) * 60);
}

// The Knudson bands: men under 25 and from 25; women under 20, from 20 to under 70, from 70.
enum class TKnudsonBand
{
    Young,
    Middle,
    Old
};

// The lower bound of a band belongs to it: a man of 25 and a woman of 20 are Middle, a woman of 70
// is Old. Men never get Old, so their equations need only ask for Young or not.
TKnudsonBand KnudsonBand(const TPredictedInputs &inputs)
{
    if (IsMale(inputs))
        return inputs.Age < 25 ? TKnudsonBand::Young : TKnudsonBand::Middle;
    if (inputs.Age < 20)
        return TKnudsonBand::Young;
    return inputs.Age < 70 ? TKnudsonBand::Middle : TKnudsonBand::Old;
}

} // namespace

bool checkPredictedData(const TPredictedInputs &inputs)
{
    // Zero stands for not entered, so an age of 0 is refused like a missing one.
    return inputs.Age != 0 && inputs.Height != 0 && (inputs.Sex == tsMale || inputs.Sex == tsFemale);
}

void echeckPredictedData(const TPredictedInputs &inputs)
{
    if (!checkPredictedData(inputs))
        throw Exception(
            QStringLiteral("The Age, Sex and Height are required to calculate predicted values."));
}

float raceAdjust(TPredictedRace race, float value)
{
    if (race == orUnknown || race == orWhite)
        return value;
    // A volume of 4.0 litres becomes 3.6.
    return static_cast<float>(static_cast<long double>(value) * 0.9L);
}

float calculatePredictedPEFARTPBTS1994(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    const long double h = inputs.Height, a = inputs.Age;
    // For a man of 40 and 1.75 m: 10.745 - 1.72 + 0.15 = 9.175 litres per second, times 60 is
    // 550.5 litres per minute.
    if (IsMale(inputs))
        return static_cast<float>((6.14L * h - 0.043L * a + 0.15L) * 60);
    return static_cast<float>((5.5L * h - 0.03L * a - 1.11L) * 60);
}

float calculatePredictedFEV1ARTPBTS1994(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    const long double h = inputs.Height, a = inputs.Age;
    // For a man of 40 and 1.75 m: 7.525 - 1.16 - 2.49 = 3.875 litres, before raceAdjust.
    const long double value = IsMale(inputs) ? 4.3L * h - 0.029L * a - 2.49L : 3.95L * h - 0.025L * a - 2.6L;
    return raceAdjust(inputs.Race, static_cast<float>(value));
}

float calculatePredictedFVCARTPBTS1994(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    const long double h = inputs.Height, a = inputs.Age;
    const long double value =
        IsMale(inputs) ? 5.76L * h - 0.026L * a - 4.34L : 4.43L * h - 0.026L * a - 2.89L;
    return raceAdjust(inputs.Race, static_cast<float>(value));
}

float calculatePredictedFEV3Knudson1983(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    if (!WithinKnudsonLimits(inputs))
        return 0;
    // These equations take the height in centimetres, so 1.75 m enters as 175.
    const long double H = 100.0L * inputs.Height, a = inputs.Age;
    // This volume has two equations for each sex: women from 70 share the one for women from 20.
    const bool young = KnudsonBand(inputs) == TKnudsonBand::Young;
    long double value;
    if (IsMale(inputs))
        value = young ? 0.066L * a - 5.531L + 0.052L * H : -5.245L - 0.031L * a + 0.063L * H;
    else
        value = young ? 0.086L * a - 3.417L + 0.033L * H : -1.633L - 0.023L * a + 0.035L * H;
    return raceAdjust(inputs.Race, static_cast<float>(value));
}

float calculatePredictedFEF50Knudson1983(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    if (!WithinKnudsonLimits(inputs))
        return 0;
    const long double H = 100.0L * inputs.Height, a = inputs.Age;
    const TKnudsonBand band = KnudsonBand(inputs);
    if (IsMale(inputs))
        return PerMinute(band == TKnudsonBand::Young ? 0.115L * a - 6.3851L + 0.0543L * H
                                                     : -5.5409L - 0.0366L * a + 0.0684L * H);
    switch (band) {
    case TKnudsonBand::Young:
        return PerMinute(0.1111L * a - 2.304L + 0.0288L * H);
    case TKnudsonBand::Middle:
        return PerMinute(-0.4371L - 0.024L * a + 0.032L * H);
    case TKnudsonBand::Old:
        // The Old equation stands after the switch, so that every path ends in a return. A woman
        // of 75 and 160 cm gets 6.2402 - 5.6625 + 1.888 = 2.4657 litres per second, about 147.9
        // per minute.
        break;
    }
    return PerMinute(6.2402L - 0.0755L * a + 0.0118L * H);
}

float calculatePredictedFEF75Knudson1983(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    if (!WithinKnudsonLimits(inputs))
        return 0;
    const long double H = 100.0L * inputs.Height, a = inputs.Age;
    const TKnudsonBand band = KnudsonBand(inputs);
    if (IsMale(inputs))
        return PerMinute(band == TKnudsonBand::Young ? -4.2421L - 0.0057L * a + 0.0397L * H
                                                     : -2.4827L - 0.023L * a + 0.031L * H);
    switch (band) {
    case TKnudsonBand::Young:
        // The one equation here with a squared age. Its age part peaks at 0.2923 / 0.015, about
        // 19.5 years, just before the band ends at 20.
        return PerMinute(0.2923L * a - 4.4009L + 0.0243L * H - 0.0075L * a * a);
    case TKnudsonBand::Middle:
        return PerMinute(-0.1822L - 0.0254L * a + 0.0174L * H);
    case TKnudsonBand::Old:
        break;
    }
    // Height plays no part in this band: at 75 years the result is 0.5994 litres per second, about
    // 36 per minute, for every height within the limits.
    return PerMinute(1.8894L - 0.0172L * a);
}

float calculatePredictedFEF2575Knudson1983(const TPredictedInputs &inputs)
{
    echeckPredictedData(inputs);
    if (!WithinKnudsonLimits(inputs))
        return 0;
    const long double H = 100.0L * inputs.Height, a = inputs.Age;
    const TKnudsonBand band = KnudsonBand(inputs);
    if (IsMale(inputs))
        return PerMinute(band == TKnudsonBand::Young ? 0.0749L * a - 6.199L + 0.0539L * H
                                                     : -4.5175L - 0.0363L * a + 0.0579L * H);
    switch (band) {
    case TKnudsonBand::Young:
        return PerMinute(0.1275L * a - 2.8007L + 0.0279L * H);
    case TKnudsonBand::Middle:
        return PerMinute(-0.4057L - 0.0309L * a + 0.03L * H);
    case TKnudsonBand::Old:
        break;
    }
    // Again without height: at 75 years 6.3706 - 4.6125 = 1.7581 litres per second, about 105.5
    // per minute.
    return PerMinute(6.3706L - 0.0615L * a);
}
