#include "record/uobjects_predicteds.h"

#include <gtest/gtest.h>

namespace {

struct TPredictedCase
{
    const char *Name;
    TPredictedInputs Inputs;
    float PEF, FEV1, FVC, FEV3, FEF50, FEF75, FEF2575;
};

// Worked by hand from the published coefficients.
const TPredictedCase Cases[] = {
    {"man 40, 1.75 m, white",
     {tsMale, 40, 1.75f, orWhite},
     550.5f,
     3.875f,
     4.7f,
     4.54f,
     297.906f,
     121.338f,
     249.78f},
    // Asian: FEV1, FVC and FEV3 at 90 percent; the flows are not adjusted.
    {"woman 30, 1.65 m, Asian",
     {tsFemale, 30, 1.65f, orAsian},
     423.9f,
     2.85075f,
     3.27555f,
     3.1068f,
     247.374f,
     115.608f,
     217.038f},
    // Exactly 25 takes the older band of men.
    {"man 25, 1.75 m",
     {tsMale, 25, 1.75f, orUnknown},
     589.2f,
     4.31f,
     5.09f,
     5.005f,
     330.846f,
     142.038f,
     282.45f},
    // Women under 20 have a squared age term in FEF75.
    {"woman 18, 1.60 m",
     {tsFemale, 18, 1.6f, orUnknown},
     429.0f,
     3.27f,
     3.73f,
     3.411f,
     258.228f,
     139.11f,
     237.498f},
    // Exactly 20 and exactly 70 take the middle and the oldest band of women.
    {"woman 20, 1.65 m",
     {tsFemale, 20, 1.65f, orUnknown},
     441.9f,
     3.4175f,
     3.8995f,
     3.682f,
     261.774f,
     130.848f,
     235.578f},
    {"woman 70, 1.65 m",
     {tsFemale, 70, 1.65f, orUnknown},
     351.9f,
     2.1675f,
     2.5995f,
     2.532f,
     174.132f,
     41.124f,
     123.936f},
    // The tallest and oldest woman the Knudson equations still cover.
    {"woman 88, 1.8288 m",
     {tsFemale, 88, 1.8288f, orUnknown},
     378.504f,
     2.42376f,
     2.92358f,
     2.7438f,
     105.25104f,
     22.548f,
     57.516f},
    // Outside the Knudson population: ARTP/BTS values only.
    {"man 40, 1.45 m", {tsMale, 40, 1.45f, orUnknown}, 439.98f, 2.585f, 2.972f, 0, 0, 0, 0},
    {"man 17, 1.75 m", {tsMale, 17, 1.75f, orUnknown}, 609.84f, 4.542f, 5.298f, 0, 0, 0, 0},
    {"man 86, 1.75 m", {tsMale, 86, 1.75f, orUnknown}, 431.82f, 2.541f, 3.504f, 0, 0, 0, 0},
};

TEST(Predicteds, EquationsGiveTheValuesWorkedByHand)
{
    for (const TPredictedCase &c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(calculatePredictedPEFARTPBTS1994(c.Inputs), c.PEF, 0.001);
        EXPECT_NEAR(calculatePredictedFEV1ARTPBTS1994(c.Inputs), c.FEV1, 0.00001);
        EXPECT_NEAR(calculatePredictedFVCARTPBTS1994(c.Inputs), c.FVC, 0.00001);
        EXPECT_NEAR(calculatePredictedFEV3Knudson1983(c.Inputs), c.FEV3, 0.00001);
        EXPECT_NEAR(calculatePredictedFEF50Knudson1983(c.Inputs), c.FEF50, 0.001);
        EXPECT_NEAR(calculatePredictedFEF75Knudson1983(c.Inputs), c.FEF75, 0.001);
        EXPECT_NEAR(calculatePredictedFEF2575Knudson1983(c.Inputs), c.FEF2575, 0.001);
    }
}

// Heights are typed and kept in single precision: a height typed at a bound is within it, one a
// millimetre beyond is not.
TEST(Predicteds, KnudsonHeightBoundsAsTypedAreIncluded)
{
    const struct
    {
        TSex Sex;
        float Height;
        bool Within;
    } cases[] = {{tsMale, 1.4732f, true},    {tsMale, 2.032f, true},    {tsFemale, 1.4224f, true},
                 {tsFemale, 1.8288f, true},  {tsMale, 1.4722f, false},  {tsMale, 2.033f, false},
                 {tsFemale, 1.4214f, false}, {tsFemale, 1.8298f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Height);
        const TPredictedInputs inputs{c.Sex, 40, c.Height, orUnknown};
        for (float value :
             {calculatePredictedFEV3Knudson1983(inputs), calculatePredictedFEF50Knudson1983(inputs),
              calculatePredictedFEF75Knudson1983(inputs), calculatePredictedFEF2575Knudson1983(inputs)})
            EXPECT_EQ(value != 0, c.Within);
    }
}

TEST(Predicteds, OnlyKnownGroupsOtherThanWhiteAreAdjusted)
{
    EXPECT_EQ(raceAdjust(orUnknown, 3.5f), 3.5f);
    EXPECT_EQ(raceAdjust(orWhite, 3.5f), 3.5f);
    EXPECT_FLOAT_EQ(raceAdjust(orBlackAfrican, 3.5f), 3.15f);
    EXPECT_FLOAT_EQ(raceAdjust(orVarious, 3.5f), 3.15f);
}

TEST(Predicteds, MissingAgeSexOrHeightRaises)
{
    const TPredictedInputs missing[] = {{tsVarious, 40, 1.75f, orWhite},
                                        {tsUnknown, 40, 1.75f, orWhite},
                                        {tsMale, 0, 1.75f, orWhite},
                                        {tsFemale, 40, 0, orWhite}};
    for (const TPredictedInputs &inputs : missing) {
        EXPECT_FALSE(checkPredictedData(inputs));
        try {
            calculatePredictedFEF50Knudson1983(inputs);
            FAIL() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "The Age, Sex and Height are required to calculate predicted values.");
        }
    }
}

} // namespace
