// The pool the converter writes samples into and the grabber holds them from.

#include <gtest/gtest.h>

#include <vector>

#include "platform/media/graph/SamplePool.h"

namespace {

using media::SamplePool;
using media::SampleRef;

TEST(SamplePool, ABufferIsFreeAgainOnlyWhenItsLastReferenceGoes) {
  std::shared_ptr<SamplePool> pool = SamplePool::Create(2, 16);
  ASSERT_TRUE(pool);
  SampleRef first = pool->Acquire();
  SampleRef second = pool->Acquire();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.data(), second.data());
  EXPECT_EQ(first.size(), 16u);
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first.data()[i], 0) << "made zeroed";
  EXPECT_FALSE(pool->Acquire()) << "every buffer is held";

  SampleRef kept = first;  // another holder of the same buffer
  first.reset();
  EXPECT_FALSE(pool->Acquire()) << "still held by the copy";
  uint8_t* const keptData = kept.data();
  kept = SampleRef();
  SampleRef again = pool->Acquire();
  EXPECT_EQ(again.data(), keptData);

  SampleRef moved = std::move(second);
  EXPECT_FALSE(second);
  EXPECT_FALSE(pool->Acquire()) << "a move hands the hold on";
}

TEST(SamplePool, BuffersOutliveThePoolsOwner) {
  SampleRef held;
  {
    std::shared_ptr<SamplePool> pool = SamplePool::Create(3, 1024);
    held = pool->Acquire();
    held.data()[1023] = 7;
  }
  // The filter that made the pool is gone; the holder's sample is not.
  EXPECT_EQ(held.size(), 1024u);
  EXPECT_EQ(held.data()[1023], 7);
}

}  // namespace
