#pragma once
// Tail probabilities of the F and Student's t distributions.

#include "foundation/sysutils.h"

TELVO_DECLARE_EXCEPTION(EFDistributionInputException, Exception)

// The probability that an F variable with the given (whole) degrees of freedom exceeds
// FStatistic. Raises EFDistributionInputException for an FStatistic below 0.2 or degrees of
// freedom below 1.
long double FProbability(long double FStatistic, long double DegreesOfFreedom1,
                         long double DegreesOfFreedom2);
// The same series without the lower limit on the statistic; it holds for every statistic above 0.
// Raises EInvalidOp for a statistic that is not above 0 or degrees of freedom below 1.
long double FUpperTailProbability(long double FStatistic, long double DegreesOfFreedom1,
                                  long double DegreesOfFreedom2);

// The two-tailed probability of a t at least as far from 0 as t. Raises EInvalidOp for a NaN or
// fewer than one degree of freedom.
long double StudentTProbability(long double t, long double DegreesOfFreedom);
// The positive t whose two-tailed probability is the given one, found by bisection to about six
// decimal places of 1 / (1 + t).
long double StudentTInverse(long double probability, long double DegreesOfFreedom);
