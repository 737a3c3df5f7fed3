/*
 * Turns the relative tolerance into one absolute margin, then tests the reference against value
 * minus and plus that margin.
 */
#include "live/view/CompareWithTolerance.h"

#include <algorithm>
#include <cmath>

unsigned char CompareWithTolerance(double value, double reference, long condition,
                                   double tolerance) {
    // For 100 against 101 at 0.02 the margin is 2.02, so condition 3 holds and 6 does not.
    const double d = std::max(std::fabs(value), std::fabs(reference)) * tolerance;
    bool holds = false;
    switch (condition) {
    case 3: holds = value - d <= reference && value + d >= reference; break;
    case 4: holds = value - d > reference || value + d < reference; break;
    case 5: holds = value - d > reference; break;
    case 6: holds = value + d < reference; break;
    case 7: holds = value + d >= reference; break;
    case 8: holds = value - d <= reference; break;
    default: break;
    }
    return holds ? 1 : 0;
}
