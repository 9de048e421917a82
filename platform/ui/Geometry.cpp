/*
 * Computes a * b / c in 64 bits, halves rounded away from zero (7 * 1 / 2 gives 4); c of 0 gives
 * -1.
 */
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <cstdlib>

int MulDiv(int a, int b, int c) {
  if (c == 0) {
    return -1;
  }
  const std::int64_t product = std::int64_t(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
  return int(negative ? -magnitude : magnitude);
}
