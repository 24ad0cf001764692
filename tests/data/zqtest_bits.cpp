// zqtest::sameBits on its own, so that the panel's tests, whose save helpers define it too, can
// take the rest of the data tests' helpers.
#include "zqtest_data.h"

#include <cstring>

namespace zqtest {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace zqtest
