// The output buffer of the buffered drivers: appends fill it, an append
// that would pass its end sends what it holds first through ARMD_flush,
// a piece larger than the whole buffer goes out in buffer-sized parts.
#include <gtest/gtest.h>

#include <vector>

#include "ARMDState.h"

namespace {
std::vector<std::vector<uint8_t>> sent;
void flushToSent(ARMDState *s)
{
  sent.emplace_back(s->buffer->start, s->buffer->position);
  s->buffer->position = s->buffer->start;
}
} // namespace

TEST(ARMDBuffer, AppendsFlushWhenFullAndSplitsLargePieces)
{
  sent.clear();
  ARMDState s;
  ARMD_resetOperations(&s);
  s.operations.ARMD_flush = flushToSent;
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ARMD_appendToBuffer(&s, bytes, 3); // no buffer: nothing happens
  EXPECT_TRUE(sent.empty());

  s.buffer = std::make_unique<ARMDBuffer>(4);
  EXPECT_EQ(s.buffer->end - s.buffer->start, 4);
  EXPECT_TRUE(s.buffer->empty());
  ARMD_appendToBuffer(&s, bytes, 3);
  EXPECT_EQ(s.buffer->size(), 3u);
  EXPECT_TRUE(sent.empty());
  ARMD_appendToBuffer(&s, bytes + 3, 1); // exactly full, still held
  EXPECT_TRUE(sent.empty());
  ARMD_appendToBuffer(&s, bytes + 4, 2); // would pass the end: flush first
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(s.buffer->start, s.buffer->position), (std::vector<uint8_t>{4, 5}));
  // Ten bytes into a four-byte buffer holding two: 4, 5 go first, then
  // the ten in buffer-sized parts; the last two wait.
  sent.clear();
  const uint8_t big[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  ARMD_appendToBuffer(&s, big, 10);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(sent[1], (std::vector<uint8_t>{10, 11, 12, 13}));
  EXPECT_EQ(sent[2], (std::vector<uint8_t>{14, 15, 16, 17}));
  EXPECT_EQ(std::vector<uint8_t>(s.buffer->start, s.buffer->position), (std::vector<uint8_t>{18, 19}));
  std::vector<uint8_t> all;
  for (const auto &piece : sent)
    all.insert(all.end(), piece.begin(), piece.end());
  all.insert(all.end(), s.buffer->start, s.buffer->position);
  EXPECT_EQ(all, (std::vector<uint8_t>{4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})) << "every byte once, in order";
}
