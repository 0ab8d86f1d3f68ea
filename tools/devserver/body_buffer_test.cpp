/*
 * Checks that a body's memory follows the bytes that came and not the announced length, and that
 * several bodies draw on one budget whose claims survive moves and end with their owner.
 */
#include "tools/devserver/body_buffer.h"

#include <gtest/gtest.h>

#include <memory>

namespace devserver {
namespace {

TEST(BodyBuffer, GrowsWithTheBytesNotWithTheAnnouncedLength) {
  BodyBudget budget(1 << 30);
  BodyBuffer body;
  body.CountAgainst(budget);
  // 256 MiB are announced, yet three bytes take just the smallest step of 64.
  body.SetAnnouncedLength(256u << 20);
  EXPECT_EQ(body.Append("abc"), BodyBuffer::Growth::Done);
  EXPECT_LE(budget.held(), 64u);

  BodyBuffer bytewise;
  bytewise.CountAgainst(budget);
  bytewise.SetAnnouncedLength(1000);
  // The capacity goes 64, 128, 256, 512 and then, at byte 513, to the announced 1000 instead of
  // 1024.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(bytewise.Append("x"), BodyBuffer::Growth::Done);
    ASSERT_LE(bytewise.held(), std::max<std::size_t>(2 * bytewise.bytes().size(), 64)) << i;
  }
  EXPECT_EQ(bytewise.held(), 1000u) << "past the announced length";
  EXPECT_EQ(body.bytes(), "abc");
  EXPECT_EQ(bytewise.bytes(), std::string(1000, 'x'));
  EXPECT_EQ(budget.held(), body.held() + bytewise.held());
}

TEST(BodyBuffer, AllBodiesShareOneBudget) {
  BodyBudget budget(1000);
  auto first = std::make_unique<BodyBuffer>();
  BodyBuffer second;
  first->CountAgainst(budget);
  second.CountAgainst(budget);
  EXPECT_EQ(first->Append(std::string(600, 'a')), BodyBuffer::Growth::Done);
  // 600 held by the first body plus 600 wanted makes 1200, over the limit of 1000.
  EXPECT_EQ(second.Append(std::string(600, 'b')), BodyBuffer::Growth::OverBudget);
  EXPECT_EQ(second.bytes(), "");

  // A body moved on keeps its one claim; one that goes gives it back.
  BodyBuffer moved(std::move(*first));
  EXPECT_EQ(budget.held(), moved.held());
  // Destroying the moved-from body must not subtract its 600 a second time.
  first.reset();
  EXPECT_EQ(budget.held(), moved.held());
  moved = BodyBuffer();
  EXPECT_EQ(budget.held(), 0u);
  // The same append now fits, so the earlier refusal left the body usable.
  EXPECT_EQ(second.Append(std::string(600, 'b')), BodyBuffer::Growth::Done);
}

}  // namespace
}  // namespace devserver
