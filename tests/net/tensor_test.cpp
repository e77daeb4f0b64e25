/*
 * Checks how tensors lay out, own and allocate their elements. Indexing is compared with
 * hand-computed offsets, and copies of Tensor, GradTensor and Sample must have arrays of their
 * own, while a view reads its producer's array. Sizes that are negative or too large must throw
 * before any element is used.
 */
#include "net/tensor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "bits.h"

namespace {

// Each element holds its own index, so a value read through at tells which element was reached.
Tensor counting_tensor(int32_t width, int32_t height, int32_t depth) {
  Tensor t = make_tensor(width, height, depth);
  for (int64_t k = 0; k < element_count(t); ++k) t.data[k] = static_cast<float>(k);
  return t;
}

}  // namespace

TEST(TensorLayout, IndexIsPlaneThenRowThenColumn) {
  struct Case {
    int32_t width, height, depth, x, y, z;
    int64_t index;
  };
  // The index is x + width × (y + height × z). In the first case that is 5 + 32 × (2 + 32 × 1) =
  // 1093.
  const Case cases[] = {
      {32, 32, 3, 5, 2, 1, 1093},
      {5, 5, 3, 4, 4, 2, 74},
      {7, 1, 1, 6, 0, 0, 6},
      {3, 4, 5, 2, 0, 0, 2},
      {3, 4, 5, 0, 1, 0, 3},
      {3, 4, 5, 0, 0, 1, 12},
  };
  for (const Case& c : cases) {
    const Tensor t = counting_tensor(c.width, c.height, c.depth);
    EXPECT_EQ(index_of(t, c.x, c.y, c.z), c.index);
    EXPECT_EQ(at(t, c.x, c.y, c.z), static_cast<float>(c.index));
    EXPECT_EQ(at(view_of(t), c.x, c.y, c.z), static_cast<float>(c.index));
  }
}

TEST(TensorCopy, IsDeepAndBitExact) {
  Tensor source = counting_tensor(4, 3, 2);
  // An ordinary comparison would miss a lost sign of zero and reject an intact NaN, so the copy is
  // compared by bits.
  source.data[5] = -0.0f;
  source.data[6] = std::numeric_limits<float>::quiet_NaN();
  auto copy = std::make_unique<Tensor>(source);
  EXPECT_EQ(copy->width, 4);
  EXPECT_EQ(copy->height, 3);
  EXPECT_EQ(copy->depth, 2);
  EXPECT_NE(copy->data.get(), source.data.get());
  EXPECT_TRUE(same_bits(copy->data.get(), source.data.get(), 24));

  copy->data[0] = 99.0f;
  EXPECT_EQ(source.data[0], 0.0f);
  source = Tensor{};  // destroying the source leaves the copy readable
  EXPECT_EQ(copy->data[23], 23.0f);
}

TEST(TensorView, SeesLaterWritesAndOwnsNothing) {
  Tensor producer = counting_tensor(2, 2, 1);
  {
    const TensorView view = view_of(producer);
    // Written after the view was made: (1, 1, 0) is element 3, so the view must read the array
    // itself, not a snapshot.
    producer.data[3] = 42.0f;
    EXPECT_EQ(at(view, 1, 1, 0), 42.0f);
    EXPECT_EQ(view.data, producer.data.get());
  }
  EXPECT_EQ(producer.data[3], 42.0f);
}

TEST(GradTensor, StartsAtZeroAndCopiesCarryValues) {
  GradTensor g = make_grad_tensor(5, 5, 3);
  for (int64_t k = 0; k < element_count(g); ++k) {
    EXPECT_SAME_BITS(g.data[k].delta, 0.0f);
    EXPECT_SAME_BITS(g.data[k].velocity, 0.0f);
  }
  // The last of the 75 elements, so a copy that stops short is caught.
  at(g, 4, 4, 2) = GradPair{1.5f, -2.5f};
  const GradTensor copy = g;
  EXPECT_EQ(at(copy, 4, 4, 2).delta, 1.5f);
  EXPECT_EQ(at(copy, 4, 4, 2).velocity, -2.5f);
}

TEST(TensorAllocation, BadSizesThrowBadAlloc) {
  struct Case {
    int32_t width, height, depth;
  };
  // The last two products, about 2^93 and 2^64, do not fit in int64_t; a wrapped count must not
  // end as a smaller array.
  const Case cases[] = {
      {-1, 1, 1},
      {1, -1, 1},
      {1, 1, -1},
      {-1, -1, 1},  // a positive product of negative sizes is still no array
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MAX, INT32_MAX, 4},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(make_tensor(c.width, c.height, c.depth), std::bad_alloc)
        << c.width << " x " << c.height << " x " << c.depth;
    EXPECT_THROW(make_grad_tensor(c.width, c.height, c.depth), std::bad_alloc);
  }
  // A zero dimension is valid and gives an empty tensor.
  EXPECT_EQ(element_count(make_tensor(0, 7, 3)), 0);
}

TEST(SampleList, HoldsIndependentCopies) {
  std::vector<Sample> list;
  {
    Sample sample = make_sample(5);
    for (int64_t k = 0; k < 3072; ++k) sample.input.data[k] = static_cast<float>(k) / 3072.0f;
    for (int64_t k = 0; k < 5; ++k) sample.target.data[k] = k == 2 ? 1.0f : 0.0f;
    list.push_back(sample);
    // The list must keep 0 here; a shared array would show −1, or be gone after the scope ends.
    sample.input.data[0] = -1.0f;
  }
  ASSERT_EQ(list.size(), 1u);
  const Sample& kept = list[0];
  EXPECT_EQ(kept.input.width, 32);
  EXPECT_EQ(kept.input.height, 32);
  EXPECT_EQ(kept.input.depth, 3);
  EXPECT_EQ(kept.target.width, 5);
  EXPECT_EQ(kept.input.data[0], 0.0f);
  EXPECT_EQ(kept.input.data[3071], 3071.0f / 3072.0f);
  EXPECT_EQ(kept.target.data[2], 1.0f);
}
