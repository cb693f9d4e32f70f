// The comms-channel loader protocol against a scripted loader behind a fake
// target's debug channel: the request words of every opcode, the erase
// replies, the error texts, the request split and the host window copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ARMCommsChannelMemoryInterface.h"
#include "Checksums.h"
#include "FakeLoaderTarget.h"
#include "HException.h"

using loadertest::FakeLoaderTarget;
using loadertest::failureText;

namespace {

// CRC-32 bit by bit, most significant bit first, as a loader computes it.
uint32_t bitwiseCRC(const unsigned char *data, size_t length)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= (uint32_t)data[i] << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return ~crc;
}

// The loader on the other end of the channel: it collects the words of a
// request, carries it out on the target's memory and queues the replies.
// Erase answers one reply per 4 KB sector.
class CommsLoader
{
public:
  explicit CommsLoader(FakeLoaderTarget &target) : target(target)
  {
    target.onCommWrite = [this](const std::vector<uint32_t> &words) {
      input.insert(input.end(), words.begin(), words.end());
      process();
    };
  }

  struct Request
  {
    uint32_t opcode, length;
    std::vector<uint32_t> arguments;
    size_t dataWords;
  };
  std::vector<Request> requests;
  // The status every request answers (1 success).
  int status = 1;
  // When set, the erase replies instead of the sector model.
  std::vector<uint32_t> eraseReplies;
  bool answer = true;
  uint32_t functionResult = 0x5A5A0001u;

private:
  static size_t argumentCount(uint32_t opcode)
  {
    switch (opcode) {
    case 0:
    case 1:
    case 3:
    case 8:
      return 1;
    case 2:
    case 7:
      return 2;
    case 9:
      return 5;
    default:
      return 0;
    }
  }

  void process()
  {
    while (!input.empty()) {
      const uint32_t command = input[0], opcode = command & 15, length = command >> 4;
      const size_t arguments = argumentCount(opcode);
      const size_t dataWords = opcode == 0 ? (length + 3) / 4 : 0;
      if (input.size() < 1 + arguments + dataWords)
        return;
      Request r{opcode, length, std::vector<uint32_t>(input.begin() + 1, input.begin() + 1 + arguments), dataWords};
      std::vector<unsigned char> data(length);
      for (uint32_t i = 0; i < (opcode == 0 ? length : 0); ++i)
        data[i] = (unsigned char)(input[1 + arguments + i / 4] >> (8 * (i % 4)));
      input.erase(input.begin(), input.begin() + 1 + arguments + dataWords);
      requests.push_back(r);
      if (answer)
        carryOut(r, data);
    }
  }

  void reply(uint32_t word) { target.replies.push_back(word); }

  void carryOut(const Request &r, const std::vector<unsigned char> &data)
  {
    const uint32_t address = r.arguments.empty() ? 0 : r.arguments[0];
    const bool inside = address + (uint64_t)r.length <= target.bytes.size();
    switch (r.opcode) {
    case 0:
      if (status == 1 && inside)
        std::memcpy(&target.bytes[address], data.data(), r.length);
      reply((uint32_t)status);
      break;
    case 1:
      for (uint32_t i = 0; i < (r.length + 3) / 4; ++i) {
        uint32_t w = 0;
        for (uint32_t b = 0; b < 4 && 4 * i + b < r.length; ++b)
          w |= (uint32_t)target.bytes[address + 4 * i + b] << (8 * b);
        reply(w);
      }
      reply((uint32_t)status);
      break;
    case 2:
      if (status == 1 && inside)
        std::memset(&target.bytes[address], (int)r.arguments[1], r.length);
      reply((uint32_t)status);
      break;
    case 3:
      if (!eraseReplies.empty()) {
        for (uint32_t w : eraseReplies)
          reply(w);
        break;
      }
      for (uint64_t at = address & ~0xFFFu; at < (uint64_t)address + r.length; at += 0x1000) {
        if (status == 1)
          std::memset(&target.bytes[at], 0xFF, 0x1000);
        reply(2);
        reply((uint32_t)status);
        reply((uint32_t)at);
        reply(0x1000);
      }
      break;
    case 8:
      reply(bitwiseCRC(&target.bytes[address], r.length));
      break;
    case 9:
      reply(functionResult);
      break;
    default:
      reply((uint32_t)status);
      break;
    }
  }

  FakeLoaderTarget &target;
  std::vector<uint32_t> input;
};

struct CommsFixture : ::testing::Test
{
  CommsFixture() : target(0x2000000), loader(target), memory(&target, 700, 9000) {}
  FakeLoaderTarget target;
  CommsLoader loader;
  ARMCommsChannelMemoryInterface memory;

};

} // namespace

TEST_F(CommsFixture, EveryOpcodeSendsItsRequestWords)
{
  // Write: command, address, the bytes packed low byte first; status reply.
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  memory.writeBytes(0x1000, 10, bytes);
  ASSERT_EQ(loader.requests.size(), 1u);
  EXPECT_EQ(loader.requests[0].opcode, 0u);
  EXPECT_EQ(loader.requests[0].length, 10u);
  EXPECT_EQ(loader.requests[0].arguments, std::vector<uint32_t>{0x1000});
  EXPECT_EQ(loader.requests[0].dataWords, 3u);
  EXPECT_EQ(0, std::memcmp(&target.bytes[0x1000], bytes, 10));

  // Read back: the bytes, then the status.
  unsigned char back[6] = {};
  ASSERT_TRUE(memory.readBytes(0x1002, 6, back));
  EXPECT_EQ(loader.requests[1].opcode, 1u);
  EXPECT_EQ(loader.requests[1].length, 6u);
  EXPECT_EQ(0, std::memcmp(back, bytes + 2, 6));
  EXPECT_TRUE(target.replies.empty());

  // Set: address and value.
  memory.fillBytes(0x1100, 5, 0xAB);
  EXPECT_EQ(loader.requests[2].opcode, 2u);
  EXPECT_EQ(loader.requests[2].arguments, (std::vector<uint32_t>{0x1100, 0xAB}));
  EXPECT_EQ(target.bytes[0x1104], 0xAB);
  EXPECT_EQ(target.bytes[0x1105], 0);

  // CRC: compared with the host's CRC-32 of the data.
  EXPECT_TRUE(memory.verifyBytes(0x1000, 10, bytes));
  EXPECT_EQ(loader.requests[3].opcode, 8u);
  EXPECT_EQ(loader.requests[3].length, 10u);
  const unsigned char other[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
  EXPECT_FALSE(memory.verifyBytes(0x1000, 10, other));

  // Erase all with the long time-out for its reply; set parameter;
  // execute function with six words; terminate.
  target.commReadTimeouts.clear();
  memory.eraseAll();
  EXPECT_EQ(loader.requests[5].opcode, 4u);
  EXPECT_EQ(target.commReadTimeouts, std::vector<int>{9000});
  memory.setParameter(3, 0x1234);
  EXPECT_EQ(loader.requests[6].opcode, 7u);
  EXPECT_EQ(loader.requests[6].arguments, (std::vector<uint32_t>{3, 0x1234}));
  EXPECT_EQ(memory.executeFunction(0x20000101, 1, 2, 3, 4, nullptr), 0x5A5A0001u);
  EXPECT_EQ(loader.requests[7].opcode, 9u);
  EXPECT_EQ(loader.requests[7].arguments, (std::vector<uint32_t>{0x20000101, 1, 2, 3, 4}));
  memory.stopLoader();
  EXPECT_EQ(loader.requests[8].opcode, 5u);
  EXPECT_EQ(loader.requests[8].length, 0u);

  // Command words go with 1000 ms, replies with the operation time-out.
  for (int t : target.commWriteTimeouts)
    EXPECT_TRUE(t == 1000 || t == 700) << t;
}

TEST_F(CommsFixture, StartRunsTheLoaderAndPassesTheParameter)
{
  target.regs.values[16] = 0;
  memory.startLoader(0x20000201, true, 0xCAFE, true);
  EXPECT_EQ(target.regs.values[15], 0x20000200u);
  EXPECT_EQ(target.regs.values[16] & 0x01000000u, 0x01000000u);
  EXPECT_EQ(target.goes, 1);
  EXPECT_TRUE(target.runTimeouts.empty()) << "the loader is started, not waited for";
  ASSERT_EQ(loader.requests.size(), 1u);
  EXPECT_EQ(loader.requests[0].opcode, 7u);
  EXPECT_EQ(loader.requests[0].arguments, (std::vector<uint32_t>{0, 0xCAFE}));
  EXPECT_EQ(memory.status(), 1);

  // Without a parameter nothing is sent; an ARM-state entry clears the T bit.
  FakeLoaderTarget arm(0x1000, true);
  CommsLoader armLoader(arm);
  ARMCommsChannelMemoryInterface armMemory(&arm, 100, 100);
  arm.regs.values[16] = 0xF3;
  armMemory.startLoader(0x8000, false, 0, false);
  EXPECT_EQ(arm.regs.values[16], 0xD3u);
  EXPECT_EQ(arm.regs.values[15], 0x8000u);
  EXPECT_TRUE(armLoader.requests.empty());
}

TEST_F(CommsFixture, EraseRepliesAreFollowedToTheRequestedEnd)
{
  struct Case
  {
    const char *name;
    std::vector<uint32_t> replies;
    uint32_t address, length;
    uint32_t start, erased;
    const char *error;
    size_t leftOver;
  } cases[] = {
    {"done at once", {1}, 0x1000, 0x800, 0x1000, 0, nullptr, 0},
    {"fails", {0}, 0x1000, 0x800, 0, 0, "Memory erase operation failed", 0},
    {"two blocks reach the end", {2, 1, 0x1000, 0x1000, 2, 1, 0x2000, 0x1000, 2, 1, 0x3000, 0x1000}, 0x1000, 0x1800,
     0x1000, 0x2000, nullptr, 4},
    {"first block starts earlier", {2, 1, 0x800, 0x1000, 1}, 0x1000, 0x400, 0x800, 0x1000, nullptr, 1},
    {"a block then done", {2, 1, 0x1000, 0x400, 1}, 0x1000, 0x1000, 0x1000, 0x400, nullptr, 0},
    {"locked", {2, (uint32_t)-2, 0x1000, 0}, 0x1000, 0x800, 0, 0, "Memory erase operation failed: memory is locked", 0},
    {"invalid range", {2, (uint32_t)-7, 0, 0}, 0x1000, 0x800, 0, 0,
     "Memory erase operation failed: invalid address range", 0},
    {"no reply", {}, 0x1000, 0x800, 0, 0, "Memory erase operation failed: operation timed out", 0},
    {"reply cut short", {2, 1}, 0x1000, 0x800, 0, 0, "Memory erase operation failed: operation timed out", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    target.replies.clear();
    loader.eraseReplies = c.replies;
    loader.answer = !c.replies.empty();
    target.commWriteTimeouts.clear();
    unsigned start = 0xDEAD, erased = 0xDEAD;
    if (c.error) {
      EXPECT_EQ(failureText([&] { memory.erase(c.address, c.length, &start, &erased); }), c.error);
      continue;
    }
    memory.erase(c.address, c.length, &start, &erased);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(erased, c.erased);
    EXPECT_EQ(target.replies.size(), c.leftOver);
    // The erase request's words go with 5000 ms.
    EXPECT_EQ(target.commWriteTimeouts, std::vector<int>{5000});
  }
  EXPECT_EQ(memory.status(), -1);
}

TEST_F(CommsFixture, ErrorCodesAreAppendedToTheOperationsText)
{
  const struct
  {
    int code;
    const char *appended;
  } codes[] = {
    {-1, ": operation timed out"},
    {-2, ": memory is locked"},
    {-3, ": operation has not been implemented"},
    {-4, ": not enough memory to store geometry region information"},
    {-5, ": no driver installed for memory range"},
    {-6, ": error reading CFI information"},
    {-7, ": invalid address range"},
    {-8, ": invalid parameter"},
    {-9, ": invalid device width"},
    {-10, ": invalid or unsupported device"},
    {-11, ""},
    {0, ""},
    {7, ""},
  };
  const unsigned char byte = 0x55;
  for (const auto &c : codes) {
    SCOPED_TRACE(c.code);
    loader.status = c.code;
    EXPECT_EQ(failureText([&] { memory.writeBytes(0x100, 1, &byte); }),
              std::string("Memory write operation failed") + c.appended);
    EXPECT_EQ(memory.status(), c.code);
    EXPECT_EQ(failureText([&] { memory.fillBytes(0x100, 4, 0); }), std::string("Memory set operation failed") + c.appended);
    EXPECT_EQ(failureText([&] { memory.eraseAll(); }), std::string("Memory erase all operation failed") + c.appended);
    // These three never carry the code.
    unsigned char buffer[4];
    EXPECT_EQ(failureText([&] { memory.readBytes(0x100, 4, buffer); }), "Memory read operation failed");
    EXPECT_EQ(failureText([&] { memory.stopLoader(); }), "Server terminate operation failed");
    EXPECT_EQ(failureText([&] { memory.setParameter(0, 1); }), "Set parameter operation failed");
    EXPECT_EQ(memory.status(), c.code);
  }
  loader.status = 1;
  EXPECT_EQ(failureText([&] { memory.executeFunction(0x100, 0, 0, 0, 0, &loader.functionResult); }),
            "executeFunction r1 result not implemented");
  EXPECT_EQ(failureText([&] { memory.lock(0, 4); }), "lock not supported with current loader type");
  EXPECT_EQ(failureText([&] { memory.lockAll(); }), "lock not supported with current loader type");
  EXPECT_EQ(failureText([&] { memory.unlock(0, 4); }), "unlock not supported with current loader type");
  EXPECT_EQ(failureText([&] { memory.unlockAll(); }), "unlock not supported with current loader type");
}

TEST_F(CommsFixture, LongRangesAreSplitIntoRequestsOfAtMost0xFFFFFFBytes)
{
  std::vector<unsigned char> data(0x1000000);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (unsigned char)(i * 7 + (i >> 12));
  memory.writeBytes(0x10, (unsigned)data.size(), data.data());
  ASSERT_EQ(loader.requests.size(), 2u);
  EXPECT_EQ(loader.requests[0].length, 0xFFFFFFu);
  EXPECT_EQ(loader.requests[0].arguments[0], 0x10u);
  EXPECT_EQ(loader.requests[0].dataWords, 0x400000u);
  EXPECT_EQ(loader.requests[1].length, 1u);
  EXPECT_EQ(loader.requests[1].arguments[0], 0x10u + 0xFFFFFF);
  EXPECT_EQ(loader.requests[1].dataWords, 1u);
  EXPECT_EQ(0, std::memcmp(&target.bytes[0x10], data.data(), data.size()));

  // The CRC of each request is compared with the host's of its part.
  EXPECT_TRUE(memory.verifyBytes(0x10, (unsigned)data.size(), data.data()));
  EXPECT_EQ(loader.requests[3].length, 1u);
  EXPECT_EQ(bitwiseCRC(data.data(), 0xFFFFFF), crc32(data.data(), 0xFFFFFF));

  memory.fillBytes(0x20, 0x1000000, 0x3C);
  ASSERT_EQ(loader.requests.size(), 6u);
  EXPECT_EQ(loader.requests[4].length, 0xFFFFFFu);
  EXPECT_EQ(loader.requests[5].length, 1u);
  EXPECT_EQ(loader.requests[5].arguments, (std::vector<uint32_t>{0x20 + 0xFFFFFF, 0x3C}));

  // A zero-length fill, write or read sends nothing.
  memory.fillBytes(0x20, 0, 0);
  memory.writeBytes(0x20, 0, data.data());
  EXPECT_TRUE(memory.readBytes(0x20, 0, data.data()));
  EXPECT_EQ(loader.requests.size(), 6u);
}

TEST_F(CommsFixture, TheWindowCopyHoldsWritesInsideIt)
{
  for (uint32_t i = 0; i < 0x1000; ++i)
    target.bytes[0x2000 + i] = (unsigned char)(i ^ 0x5A);
  memory.saveWindow(0x2000, 0x2FFF);
  EXPECT_TRUE(memory.hasWindow());
  EXPECT_FALSE(memory.windowOverwritten());
  // The loader's run clobbers its RAM.
  std::memset(&target.bytes[0x2000], 0xEE, 0x1000);

  // A write that straddles the window's start: the part before goes to the
  // loader, the rest into the copy.
  std::vector<unsigned char> data(0x200, 0x11);
  memory.writeBytes(0x1F00, 0x200, data.data());
  ASSERT_EQ(loader.requests.size(), 1u);
  EXPECT_EQ(loader.requests[0].arguments[0], 0x1F00u);
  EXPECT_EQ(loader.requests[0].length, 0x100u);
  EXPECT_EQ(target.bytes[0x2000], 0xEE) << "the window never reaches the target";
  EXPECT_TRUE(memory.windowOverwritten());

  // Reads, fills and verifies inside the window stay on the host.
  unsigned char back[0x100];
  ASSERT_TRUE(memory.readBytes(0x2000, 0x100, back));
  EXPECT_EQ(back[0], 0x11);
  EXPECT_EQ(back[0xFF], 0x11);
  memory.fillBytes(0x2800, 0x10, 0x77);
  EXPECT_TRUE(memory.verifyBytes(0x2000, 0x100, data.data()));
  EXPECT_EQ(loader.requests.size(), 1u);

  // A range over the whole window and both sides: two loader parts.
  std::vector<unsigned char> wide(0x1400, 0x22);
  memory.writeBytes(0x1E00, 0x1400, wide.data());
  ASSERT_EQ(loader.requests.size(), 3u);
  EXPECT_EQ(loader.requests[1].arguments[0], 0x1E00u);
  EXPECT_EQ(loader.requests[1].length, 0x200u);
  EXPECT_EQ(loader.requests[2].arguments[0], 0x3000u);
  EXPECT_EQ(loader.requests[2].length, 0x200u);

  // The copy is written back at the end, with the saved bytes it holds.
  memory.fillBytes(0x2F00, 0x100, 0x33);
  memory.restoreWindow();
  EXPECT_FALSE(memory.windowOverwritten());
  EXPECT_EQ(target.bytes[0x2000], 0x22);
  EXPECT_EQ(target.bytes[0x2F00], 0x33);
  EXPECT_EQ(target.bytes[0x2FFF], 0x33);
  EXPECT_EQ(target.bytes[0x3000], 0x22);

  // A new window first writes back a changed one.
  memory.writeBytes(0x2010, 1, data.data());
  memory.saveWindow(0x4000, 0x40FF);
  EXPECT_EQ(target.bytes[0x2010], 0x11);
  EXPECT_EQ(memory.windowFirst(), 0x4000u);
  EXPECT_EQ(memory.windowLast(), 0x40FFu);
}

TEST_F(CommsFixture, CapabilitiesAreTheTargets)
{
  target.setFlags(0xFFFFFFFFu, false);
  EXPECT_FALSE(memory.canEraseAll());
  EXPECT_FALSE(memory.canErase());
  EXPECT_FALSE(memory.canLock());
  EXPECT_TRUE(memory.canVerify());
  target.setFlags(ARMTargetInterface::canEraseAllFlag | ARMTargetInterface::canLockRangeFlag |
                      ARMTargetInterface::canOnlyVerifyWithDownloadFlag,
                  true);
  EXPECT_TRUE(memory.canEraseAll());
  EXPECT_FALSE(memory.canErase());
  EXPECT_TRUE(memory.canLock());
  EXPECT_FALSE(memory.canVerify());
  // The loader checks memory by CRC.
  EXPECT_TRUE(memory.supportsDifferentialDownload());
  // The memory description is the target's.
  target.accessibleRanges().addRange(0x100, 0x1FF, false);
  EXPECT_TRUE(memory.isAccessible(0x180, 0x80));
  EXPECT_FALSE(memory.isAccessible(0x180, 0x81));
}
