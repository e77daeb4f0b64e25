/*
 * Computes 1 / (e^−sum + 1), the exponential in double, the rest in float.
 */
#include "net/fc.h"

#include <cmath>

float fc_sigmoid(float sum) {
  const float e = static_cast<float>(std::exp(-static_cast<double>(sum)));
  return 1.0f / (e + 1.0f);
}
