/*
 * Thin wrappers around std::pow; raisedTo forwards to power unchanged.
 */
#include "utils/swiftui/small_wrappers.h"

#include <cmath>

namespace tz {

double power(double base, double exponent) { return std::pow(base, exponent); }

double raisedTo(double base, double exponent) { return power(base, exponent); }

}  // namespace tz
