// Comparison of two doubles within a tolerance relative to the larger magnitude, so that values
// that differ only by rounding compare equal.
#pragma once

// Conditions: 3 equal, 4 not equal, 5 greater, 6 less, 7 greater or equal, 8 less or equal;
// 1 when `value` stands in that relation to `reference`, else 0 (also for other conditions).
unsigned char CompareWithTolerance(double value, double reference, long condition,
                                   double tolerance);
