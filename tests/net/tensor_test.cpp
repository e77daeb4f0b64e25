#include "net/tensor.h"

#include <gtest/gtest.h>

TEST(Tensor, Placeholder) { EXPECT_EQ(element_count(make_tensor(2, 3, 4)), 24); }
