// Rounding as the original rounds, and integer arithmetic that raises on overflow.

#include "foundation/sysutils.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Apart from the callers, so that their own paths stay short.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseIntOverflow()
{
    throw EIntOverflow(QStringLiteral("Integer overflow"));
}

} // namespace

int64_t Round(long double value)
{
    // rint rounds as nearbyint does, in the same mode, but the compiler makes it one instruction
    // where nearbyint is a library call that saves and restores the floating-point state.
    const long double rounded = std::rint(value);
    // A whole number already: below 2^53 a double holds it exactly, and converting that takes no switch of
    // the rounding mode to truncate.
    if (std::fabs(rounded) < 9007199254740992.0L)
        return static_cast<int64_t>(static_cast<double>(rounded));
    if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
        RaiseIntOverflow();
    return static_cast<int64_t>(rounded);
}

int32_t RoundInt(long double value)
{
    return CheckedInt32(Round(value));
}

int64_t Trunc(long double value)
{
    const long double cut = std::trunc(value);
    if (!(cut >= -9223372036854775808.0L && cut < 9223372036854775808.0L))
        RaiseIntOverflow();
    return static_cast<int64_t>(cut);
}

long double Frac(long double value)
{
    return value - std::trunc(value);
}

int32_t CheckedInt32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        RaiseIntOverflow();
    return static_cast<int32_t>(value);
}

int32_t CheckedAdd(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) + b);
}

int32_t CheckedSub(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) - b);
}

int32_t CheckedMul(int32_t a, int32_t b)
{
    return CheckedInt32(static_cast<int64_t>(a) * b);
}
