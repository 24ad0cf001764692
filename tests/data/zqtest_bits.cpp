// zqtest::sameBits on its own, so that the panel's tests, whose save helpers define it too, can
// take the rest of the data tests' helpers.
#include "zqtest_data.h"

#include <cstring>

namespace zqtest {

bool sameBits(double a, double b)
{
    // The same bits, NaN and the sign of zero included: what a comparison of values cannot say.
    return std::memcmp(&a, &b, sizeof a) == 0; // NOLINT(bugprone-suspicious-memory-comparison)
}

} // namespace zqtest
