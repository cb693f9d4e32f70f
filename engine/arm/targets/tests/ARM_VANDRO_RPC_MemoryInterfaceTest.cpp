// The remote-call protocol against a fake target that scripts the loader's
// breakpoints and functions: the start and stop registers and messages,
// debug access on every path, the V2 driver table's limits, the unlock and
// retry of a locked erase, the host page cache and the missing-function
// messages.  The symbols come from the loaders the tests build.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ARM_VANDRO_RPC_MemoryInterfaceV1.h"
#include "ARM_VANDRO_RPC_MemoryInterfaceV2.h"
#include "AddressRange.h"
#include "Checksums.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "FakeLoaderTarget.h"
#include "HException.h"
#include "Path.h"
#include "VandroRPCLoader.h"

using loadertest::FakeLoaderTarget;

namespace {

const uint32_t kRAM = 0x20000000u;
const uint32_t kBuffer = 0x20002000u;
const uint32_t kStack = 0x20003800u;
const uint32_t kReturn = 0x20000123u;

using loadertest::failureText;

// A loader image, the fake target with 64 KB of RAM at 0x20000000 and the
// interface made for them.
struct RPC
{
  explicit RPC(const char *loader, bool armState = false) : target(0x10000, armState, nullptr, kRAM)
  {
    elf.load(Path(QStringLiteral(ARMTARGET_LOADERS_DIR "/") + QString::fromLatin1(loader)));
    memory.reset(ARM_VANDRO_RPC_MemoryInterface::create(&target, elf, 1000, 9000));
    target.accessibleRanges().addRange(0x00000000u, 0x0001FFFFu, AddressRange::ReadOnly, false);
    target.accessibleRanges().addRange(kRAM, kRAM + 0xFFFF, AddressRange::ReadWrite, false);
  }
  uint32_t symbol(const char *name)
  {
    const ElfSymbol *s = elf.findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
  // The loader stops at its start breakpoint with these registers.
  void stopsWith(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3 = VANDRO_RPC_LOADER_ID)
  {
    target.run = [=](FakeLoaderTarget &t) {
      t.regs.values[0] = r0;
      t.regs.values[1] = r1;
      t.regs.values[2] = r2;
      t.regs.values[3] = r3;
      t.regs.values[13] = kStack;
      t.regs.values[14] = kReturn;
      return true;
    };
  }
  void start(uint32_t flags = VANDRO_RPC_TAG_SERVER, uint32_t bufferEnd = kBuffer + 0xFFF)
  {
    stopsWith(kBuffer, bufferEnd, flags);
    memory->startLoader(0x20000001, false, 0, true);
  }
  // A V1 API function that answers status.
  void answers(const char *function, std::function<uint32_t(FakeLoaderTarget &, const FakeLoaderTarget::Call &)> f)
  {
    target.functions[symbol(function)] = std::move(f);
  }

  ElfFile elf;
  FakeLoaderTarget target;
  std::unique_ptr<ARM_VANDRO_RPC_MemoryInterface> memory;
};

} // namespace

TEST(VandroRPCTest, StartSetsTheRegistersAndReadsTheServer)
{
  const struct
  {
    bool armState;
    uint32_t entry;
    bool hasParameter, thumb;
    uint32_t r0, r1, psr;
  } cases[] = {
    {false, 0x20000001, true, true, 0x80000001u, 0x1234, 0x01000000u},
    {false, 0x20000001, false, false, 0, 0, 0x01000000u},
    {true, 0x8001, false, true, 0x80000000u, 0, 0xF3},
    {true, 0x8000, true, false, 1, 0x1234, 0xD3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    RPC rpc("loader_v1.elf", c.armState);
    rpc.target.regs.values[19] = 0;
    uint32_t seen[20] = {};
    rpc.target.run = [&](FakeLoaderTarget &t) {
      for (int n = 0; n < 20; ++n)
        seen[n] = t.regs.values[n];
      t.regs.values[0] = kBuffer;
      t.regs.values[1] = kBuffer + 0xFFF;
      t.regs.values[2] = VANDRO_RPC_TAG_SERVER | VANDRO_RPC_FLAG_SECTOR_ERASE;
      t.regs.values[3] = VANDRO_RPC_LOADER_ID;
      t.regs.values[13] = kStack;
      t.regs.values[14] = kReturn;
      return true;
    };
    rpc.memory->startLoader(c.entry, c.hasParameter, 0x1234, c.thumb);
    EXPECT_EQ(seen[0], c.r0);
    EXPECT_EQ(seen[1], c.r1);
    EXPECT_EQ(seen[15], c.entry & ~1u);
    EXPECT_EQ(seen[16], c.psr);
    if (!c.armState) {
      EXPECT_EQ(seen[19], 1u) << "PRIMASK set";
    }
    EXPECT_EQ(rpc.target.runTimeouts, std::vector<int>{5000});
    EXPECT_EQ(rpc.target.depth, 0);
    EXPECT_TRUE(rpc.memory->serverIsRunning());
    EXPECT_EQ(rpc.memory->communicationBuffer(), kBuffer);
    EXPECT_EQ(rpc.memory->communicationBufferSize(), 0x1000u);
    EXPECT_EQ(rpc.memory->loaderStackPointer(), kStack);
    EXPECT_EQ(rpc.memory->loaderReturnAddress(), kReturn);
    EXPECT_TRUE(rpc.memory->sectorsKnown());
    EXPECT_FALSE(rpc.memory->hasCache());
  }
}

TEST(VandroRPCTest, StartFailuresLeaveTheServerStoppedAndDebugAccessBalanced)
{
  const struct
  {
    uint32_t r0, r1, r2, r3;
    const char *message;
  } cases[] = {
    {kBuffer, kBuffer + 7, 0, VANDRO_RPC_LOADER_ID, "Loader communication buffer too small"},
    {kBuffer + 8, kBuffer, 0, VANDRO_RPC_LOADER_ID, "Loader communication buffer too small"},
    {0xFFFFFFF8u, 0xFFFFFFFFu, 0, VANDRO_RPC_LOADER_ID, "Loader communication buffer too small"},
    {kBuffer, kBuffer + 0xFFF, 0, 0x12345678u, "Loader is not a VANDRO RPC loader"},
    {kBuffer, kBuffer + 0xFFF, 2, VANDRO_RPC_LOADER_ID, "Unknown VANDRO RPC loader tag"},
    {kBuffer, kBuffer + 0xFFF, 0x00FFFFFFu, VANDRO_RPC_LOADER_ID, "Unknown VANDRO RPC loader tag"},
    {1, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, "VANDRO RPC loader has exited without starting server"},
    {(uint32_t)-9, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, "Loader error: invalid device width"},
    {0, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, "Loader error"},
    {0, kRAM + 0x100, VANDRO_RPC_TAG_EXIT | VANDRO_RPC_FLAG_HOST_CACHE, VANDRO_RPC_LOADER_ID,
     "Loader error: no flash – Gerät fehlt"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    RPC rpc("loader_v2.elf");
    const char text[] = "no flash – Gerät fehlt";
    std::memcpy(&rpc.target.bytes[0x100], text, sizeof text);
    rpc.stopsWith(c.r0, c.r1, c.r2, c.r3);
    EXPECT_EQ(failureText([&] { rpc.memory->startLoader(0x20000001, false, 0, true); }), c.message);
    EXPECT_FALSE(rpc.memory->serverIsRunning());
    EXPECT_EQ(rpc.target.depth, 0);
    // A failed start leaves nothing for the stop to do.
    rpc.memory->stopLoader();
    EXPECT_EQ(rpc.target.runTimeouts.size(), 1u);
    EXPECT_EQ(rpc.target.goes, 0);
  }

  // Eight bytes after the start is enough; the cache page is the largest
  // power of two in the buffer.
  RPC rpc("loader_v1.elf");
  rpc.start(VANDRO_RPC_FLAG_HOST_CACHE, kBuffer + 8);
  EXPECT_EQ(rpc.memory->communicationBufferSize(), 9u);
  EXPECT_EQ(rpc.memory->cachePageSize(), 8u);

  // Not stopped in time, and a target that fails under the run.
  rpc.target.run = [](FakeLoaderTarget &) { return false; };
  EXPECT_EQ(failureText([&] { rpc.memory->startLoader(0x20000001, false, 0, true); }),
            "VANDRO RPC loader has not initialized correctly.");
  EXPECT_FALSE(rpc.memory->serverIsRunning());
  rpc.target.run = [](FakeLoaderTarget &) -> bool { throw HException("target lost"); };
  EXPECT_EQ(failureText([&] { rpc.memory->startLoader(0x20000001, false, 0, true); }), "target lost");
  EXPECT_EQ(rpc.target.depth, 0);
}

TEST(VandroRPCTest, StopRunsTheExitAndReportsItsStatus)
{
  const char message[] = "flash verify failed at 0x1000";
  const struct
  {
    bool stops;
    uint32_t r0, r1, r2, r3;
    int lastStatus;
    const char *error;
  } cases[] = {
    {true, 1, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, 1, nullptr},
    {true, (uint32_t)-2, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, -2, nullptr},
    {true, (uint32_t)-2, 0, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, 1, "Loader error: memory is locked"},
    {true, 0, kRAM + 0x200, VANDRO_RPC_TAG_EXIT, VANDRO_RPC_LOADER_ID, 1,
     "Loader error: flash verify failed at 0x1000"},
    {true, 1, 0, VANDRO_RPC_TAG_SERVER, VANDRO_RPC_LOADER_ID, 1, "VANDRO RPC loader exit failed"},
    {true, 1, 0, VANDRO_RPC_TAG_EXIT, 0, 1, "VANDRO RPC loader exit failed"},
    {false, 1, 0, 0, 0, 1, "VANDRO RPC loader exit timed out"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error ? c.error : "success");
    RPC rpc("loader_v1.elf");
    std::memcpy(&rpc.target.bytes[0x200], message, sizeof message);
    rpc.start();
    if (c.lastStatus != 1) {
      // A failed write leaves its code as the last status.
      rpc.answers("vandro_write", [&](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return c.lastStatus; });
      const unsigned char byte = 0;
      EXPECT_NE(failureText([&] { rpc.memory->writeBytes(0x100, 1, &byte); }), "(no failure)");
    }
    uint32_t pc = 0, r0 = 0;
    rpc.target.run = [&](FakeLoaderTarget &t) {
      pc = t.regs.values[15];
      r0 = t.regs.values[0];
      if (!c.stops)
        return false;
      t.regs.values[0] = c.r0;
      t.regs.values[1] = c.r1;
      t.regs.values[2] = c.r2;
      t.regs.values[3] = c.r3;
      return true;
    };
    rpc.answers("vandro_flush", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 1u; });
    if (c.error)
      EXPECT_EQ(failureText([&] { rpc.memory->stopLoader(); }), c.error);
    else
      rpc.memory->stopLoader();
    // The exit resumes the loader where it stopped, with the last status;
    // the flush came first.
    EXPECT_EQ(pc, kReturn & ~1u);
    EXPECT_EQ((int)r0, c.lastStatus);
    EXPECT_EQ(rpc.target.callsTo(rpc.symbol("vandro_flush")).size(), 1u);
    EXPECT_EQ(rpc.target.runTimeouts.back(), 1000);
    EXPECT_EQ(rpc.target.depth, 0);
    EXPECT_FALSE(rpc.memory->serverIsRunning());
  }

  // A target that fails under the exit's run: debug access still ends.
  {
    RPC rpc("loader_v1.elf");
    rpc.start();
    rpc.answers("vandro_flush", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 1u; });
    rpc.target.run = [](FakeLoaderTarget &) -> bool { throw HException("target lost"); };
    EXPECT_EQ(failureText([&] { rpc.memory->stopLoader(); }), "target lost");
    EXPECT_EQ(rpc.target.depth, 0);
    EXPECT_FALSE(rpc.memory->serverIsRunning());
  }

  // Without an exit function the loader is left running.
  RPC rpc("loader_v1_noexit.elf");
  EXPECT_EQ(rpc.memory->exitFunctionAddress(), 0u);
  rpc.start();
  rpc.answers("vandro_flush", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 1u; });
  rpc.memory->stopLoader();
  EXPECT_EQ(rpc.target.goes, 1);
  EXPECT_EQ(rpc.target.runTimeouts.size(), 1u);
  EXPECT_FALSE(rpc.target.isStopped());
  rpc.memory->stopLoader();
  EXPECT_EQ(rpc.target.goes, 1);
}

TEST(VandroRPCTest, LockedEraseIsUnlockedAndTriedOnceMore)
{
  RPC rpc("loader_v1.elf");
  rpc.start();
  int erases = 0, failing = 1;
  rpc.answers("vandro_erase", [&](FakeLoaderTarget &t, const FakeLoaderTarget::Call &c) {
    ++erases;
    if (failing-- > 0)
      return (uint32_t)-2;
    // The erased range goes to the two words the host passed.
    t.setWord(c.r2, c.r0 & ~0xFFFu);
    t.setWord(c.r3, 0x2000);
    return 1u;
  });
  rpc.answers("vandro_unlock", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 1u; });
  unsigned start = 0, size = 0;
  rpc.memory->erase(0x1100, 0x1800, &start, &size);
  EXPECT_EQ(erases, 2);
  EXPECT_EQ(start, 0x1000u);
  EXPECT_EQ(size, 0x2000u);
  const auto unlocks = rpc.target.callsTo(rpc.symbol("vandro_unlock"));
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0].r0, 0x1100u);
  EXPECT_EQ(unlocks[0].r1, 0x1800u);
  const auto calls = rpc.target.callsTo(rpc.symbol("vandro_erase"));
  EXPECT_EQ(calls[0].r2, kBuffer);
  EXPECT_EQ(calls[0].r3, kBuffer + 4);
  EXPECT_EQ(calls[0].sp, kStack);

  // Locked twice: one retry only.
  erases = 0;
  failing = 2;
  EXPECT_EQ(failureText([&] { rpc.memory->erase(0x1100, 0x10, nullptr, nullptr); }),
            "Memory erase operation failed: memory is locked");
  EXPECT_EQ(erases, 2);

  // No driver: accepted in read-write memory, an error elsewhere.
  rpc.answers("vandro_erase", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return (uint32_t)-5; });
  start = size = 77;
  rpc.memory->erase(kRAM + 0x8000, 0x100, &start, &size);
  EXPECT_EQ(start, kRAM + 0x8000);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(failureText([&] { rpc.memory->erase(0x1000, 0x100, nullptr, nullptr); }),
            "Memory erase operation failed: no driver installed for memory range");
  EXPECT_EQ(failureText([&] { rpc.memory->erase(kRAM + 0xFF00, 0x200, nullptr, nullptr); }),
            "Memory erase operation failed: no driver installed for memory range")
      << "the range's end lies outside read-write memory";

  // Erase all: one unlock all and a retry.
  int all = 0;
  rpc.answers("vandro_erase_all", [&](FakeLoaderTarget &, const FakeLoaderTarget::Call &) {
    return all++ == 0 ? (uint32_t)-2 : 1u;
  });
  rpc.answers("vandro_unlock_all", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 1u; });
  rpc.memory->eraseAll();
  EXPECT_EQ(all, 2);
  EXPECT_EQ(rpc.target.callsTo(rpc.symbol("vandro_unlock_all")).size(), 1u);
  EXPECT_EQ(rpc.target.callTimeouts.back(), 9000);
  EXPECT_EQ(rpc.target.depth, 0);
}

TEST(VandroRPCTest, WritesGoThroughTheBufferOrThePageCache)
{
  RPC rpc("loader_v1.elf");
  rpc.start();
  std::vector<std::vector<unsigned char>> written;
  std::vector<uint32_t> addresses;
  rpc.answers("vandro_write", [&](FakeLoaderTarget &t, const FakeLoaderTarget::Call &c) {
    addresses.push_back(c.r0);
    written.emplace_back(t.bytes.begin() + (c.r1 - kRAM), t.bytes.begin() + (c.r1 - kRAM) + c.r2);
    return 1u;
  });
  std::vector<unsigned char> data(0x2801);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (unsigned char)(i * 3);
  rpc.memory->writeBytes(0x4000, (unsigned)data.size(), data.data());
  ASSERT_EQ(addresses, (std::vector<uint32_t>{0x4000, 0x5000, 0x6000}));
  EXPECT_EQ(written[2].size(), 0x801u);
  EXPECT_EQ(0, std::memcmp(written[1].data(), data.data() + 0x1000, 0x1000));

  // -5 in read-write memory: the whole range is written directly.
  rpc.answers("vandro_write", [](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return (uint32_t)-5; });
  rpc.memory->writeBytes(kRAM + 0x9000, 0x1800, data.data());
  EXPECT_EQ(0, std::memcmp(&rpc.target.bytes[0x9000], data.data(), 0x1800));
  EXPECT_EQ(failureText([&] { rpc.memory->writeBytes(0x100, 4, data.data()); }),
            "Memory write operation failed: no driver installed for memory range");

  // With the cache: whole pages, written when another page is touched and
  // before anything reads or checks the flash.
  RPC cached("loader_v1.elf");
  cached.start(VANDRO_RPC_FLAG_HOST_CACHE);
  std::vector<uint32_t> pages;
  std::vector<std::vector<unsigned char>> contents;
  cached.answers("vandro_write", [&](FakeLoaderTarget &t, const FakeLoaderTarget::Call &c) {
    pages.push_back(c.r0);
    EXPECT_EQ(c.r2, 0x1000u);
    contents.emplace_back(t.bytes.begin() + (c.r1 - kRAM), t.bytes.begin() + (c.r1 - kRAM) + c.r2);
    return 1u;
  });
  cached.answers("vandro_crc32", [&](FakeLoaderTarget &, const FakeLoaderTarget::Call &) { return 0u; });
  cached.memory->writeBytes(0x7FF0, 0x20, data.data());
  EXPECT_EQ(pages, std::vector<uint32_t>{0x7000});
  cached.memory->writeBytes(0x8010, 0x10, data.data() + 0x20);
  EXPECT_EQ(pages, std::vector<uint32_t>{0x7000});
  cached.memory->verifyBytes(0x8010, 0x10, data.data() + 0x20);
  ASSERT_EQ(pages, (std::vector<uint32_t>{0x7000, 0x8000}));
  EXPECT_EQ(0, std::memcmp(contents[1].data(), data.data() + 0x10, 0x20));
  EXPECT_EQ(0, std::memcmp(contents[0].data() + 0xFF0, data.data(), 0x10));
  // Bytes of the page not written come from the target (here its fake
  // memory at 0x8000 does not exist: erased flash).
  EXPECT_EQ(contents[1][0x20], 0xFF);
  EXPECT_EQ(contents[1][0xFFF], 0xFF);
  // The stop writes nothing more when nothing is cached.
  cached.memory->flush();
  EXPECT_EQ(pages.size(), 2u);
}

TEST(VandroRPCTest, VerifyComparesTheComplementOfTheLoadersCRC)
{
  RPC rpc("loader_v1.elf");
  rpc.start();
  const unsigned char check[] = "123456789";
  uint32_t answer = ~0xFC891918u;
  rpc.answers("vandro_crc32", [&](FakeLoaderTarget &, const FakeLoaderTarget::Call &c) {
    EXPECT_EQ(c.r2, 0xFFFFFFFFu);
    return answer;
  });
  EXPECT_EQ(crc32(check, 9), 0xFC891918u);
  EXPECT_TRUE(rpc.memory->verifyBytes(0x1000, 9, check));
  answer = 0xFC891918u;
  EXPECT_FALSE(rpc.memory->verifyBytes(0x1000, 9, check));
  const auto calls = rpc.target.callsTo(rpc.symbol("vandro_crc32"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].r0, 0x1000u);
  EXPECT_EQ(calls[0].r1, 9u);

  // Without vandro_crc32 or vandro_read: the target's own comparison.
  RPC bare("loader_bare.elf");
  EXPECT_FALSE(bare.memory->rpcHasCRC());
  EXPECT_FALSE(bare.memory->supportsDifferentialDownload());
  bare.start();
  std::memcpy(&bare.target.bytes[0x100], check, 9);
  EXPECT_TRUE(bare.memory->verifyBytes(kRAM + 0x100, 9, check));
  EXPECT_FALSE(bare.memory->verifyBytes(kRAM + 0x101, 9, check));
}

TEST(VandroRPCTest, MissingFunctionsAreNamed)
{
  RPC rpc("loader_bare.elf");
  EXPECT_NE(dynamic_cast<ARM_VANDRO_RPC_MemoryInterfaceV1 *>(rpc.memory.get()), nullptr);
  rpc.start();
  ARM_VANDRO_RPC_MemoryInterface &m = *rpc.memory;
  uint32_t a, b;
  const struct
  {
    const char *name;
    std::function<void()> call;
  } cases[] = {
    {"vandro_write", [&] { m.rpcWrite(0, kBuffer, 4); }},
    {"vandro_fill", [&] { m.rpcFill(0, 0, 4); }},
    {"vandro_read", [&] { m.rpcRead(kBuffer, 0, 4); }},
    {"vandro_erase_address", [&] { m.rpcErase(0, 4, a, b); }},
    {"vandro_erase_all", [&] { m.rpcEraseAll(); }},
    {"vandro_lock", [&] { m.rpcLock(0, 4); }},
    {"vandro_lock_all", [&] { m.rpcLockAll(); }},
    {"vandro_unlock_address", [&] { m.rpcUnlock(0, 4); }},
    {"vandro_unlock_all_address", [&] { m.rpcUnlockAll(); }},
    {"vandro_flush_address", [&] { m.rpcFlush(); }},
    {"vandro_crc32", [&] { m.rpcCRC(0, 4, 0xFFFFFFFFu); }},
  };
  for (const auto &c : cases)
    EXPECT_EQ(failureText(c.call),
              std::string("The function \"") + c.name + "\" has not been linked into the loader executable");
  EXPECT_FALSE(m.rpcCanRead(0));
  EXPECT_FALSE(m.rpcCanUnlock(0));
  EXPECT_FALSE(m.rpcCanUnlockAll());
  EXPECT_FALSE(m.rpcCanFlush());
  EXPECT_EQ(m.rpcSectorSize(0x1000), 0u);
  uint32_t start = 1, size = 1;
  m.sectorContaining(0x1234, 4, start, size);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(size, 0u);
  // Reads fall back to the target's memory, the stop needs no flush.
  unsigned char byte = 0xAA;
  rpc.target.bytes[0x40] = 0x42;
  ASSERT_TRUE(m.readBytes(kRAM + 0x40, 1, &byte));
  EXPECT_EQ(byte, 0x42);
  EXPECT_TRUE(rpc.target.calls.empty());

  // An image without a start function is no remote-call loader.
  ElfFile program;
  program.load(Path(QStringLiteral(ARMTARGET_LOADERS_DIR "/program.elf")));
  EXPECT_EQ(failureText([&] { ARM_VANDRO_RPC_MemoryInterface::create(&rpc.target, program, 1, 1); }),
            "Loader does not have a vandro_rpc_loader_start or vandro_dcc_rpc_loader_start function");
}

namespace {

// Writes a driver handle at the address: next, functions, extensions,
// start, size, geometry.
void handleAt(FakeLoaderTarget &t, uint32_t at, uint32_t next, uint32_t functions, uint32_t extensions,
              uint32_t start, uint32_t size, uint32_t geometry)
{
  const uint32_t words[9] = {next, functions, extensions, start, size, geometry, 0, 0, 0};
  for (int i = 0; i < 9; ++i)
    t.setWord(at + 4 * i, words[i]);
}

} // namespace

TEST(VandroRPCTest, DriverTableLimits)
{
  RPC rpc("loader_v2.elf");
  auto *v2 = dynamic_cast<ARM_VANDRO_RPC_MemoryInterfaceV2 *>(rpc.memory.get());
  ASSERT_NE(v2, nullptr);
  const uint32_t table = rpc.symbol("vandro_drivers");
  const uint32_t handles = kRAM + 0x4000, functions = kRAM + 0x3000, geometry = kRAM + 0x3100;
  // Functions: write, fill, erase, lock, unlock, flush (no unlock or flush).
  const uint32_t f[6] = {0x20000501, 0x20000511, 0x20000521, 0x20000531, 0, 0};
  for (int i = 0; i < 6; ++i)
    rpc.target.setWord(functions + 4 * i, f[i]);
  // A chain of n drivers of 4 KB each at 0x1000 * i.
  auto chain = [&](int n) {
    rpc.target.setWord(table, handles);
    for (int i = 0; i < n; ++i)
      handleAt(rpc.target, handles + 0x40 * i, i + 1 < n ? handles + 0x40 * (i + 1) : 0, functions, 0,
               0x1000u * i, 0x1000, geometry);
  };
  rpc.target.setWord(geometry, 4);
  rpc.target.setWord(geometry + 4, 0x400);
  rpc.target.setWord(geometry + 8, 0);
  rpc.target.setWord(geometry + 12, 0);

  chain(16);
  rpc.start();
  EXPECT_EQ(v2->drivers().size(), 16u);
  chain(17);
  EXPECT_EQ(failureText([&] { rpc.start(); }), "invalid vandro driver data");
  EXPECT_FALSE(rpc.memory->serverIsRunning());
  // A handle that points to itself is caught by the same limit.
  chain(1);
  handleAt(rpc.target, handles, handles, functions, 0, 0, 0x1000, geometry);
  EXPECT_EQ(failureText([&] { rpc.start(); }), "invalid vandro driver data");

  // Geometry: fifteen pairs and the end are fine, a sixteenth pair is not.
  chain(1);
  for (int i = 0; i < 16; ++i) {
    rpc.target.setWord(geometry + 8 * i, 1);
    rpc.target.setWord(geometry + 8 * i + 4, i < 15 ? 0x100 : 0);
  }
  rpc.start();
  ASSERT_EQ(v2->drivers().size(), 1u);
  EXPECT_EQ(v2->drivers()[0].geometry.size(), 15u);
  rpc.target.setWord(geometry + 8 * 15 + 4, 0x100);
  EXPECT_EQ(failureText([&] { rpc.start(); }), "invalid vandro driver geometry data");

  // Two drivers, sector sizes from the geometry, -5 and -3, and the erase's
  // output area above its stack.
  rpc.target.setWord(geometry, 4);
  rpc.target.setWord(geometry + 4, 0x400);
  rpc.target.setWord(geometry + 8, 0);
  rpc.target.setWord(geometry + 12, 0);
  chain(2);
  rpc.start(VANDRO_RPC_FLAG_SECTOR_ERASE);
  EXPECT_EQ(v2->rpcSectorSize(0x1C00), 0x400u);
  EXPECT_EQ(v2->rpcSectorSize(0x2000), 0u);
  uint32_t start, size;
  v2->sectorContaining(0x1A00, 1, start, size);
  EXPECT_EQ(start, 0x1800u);
  EXPECT_EQ(size, 0x400u);
  EXPECT_EQ(v2->rpcWrite(0x2000, kBuffer, 4), -5);
  EXPECT_EQ(v2->rpcUnlock(0x100, 4), -3);
  EXPECT_FALSE(v2->rpcCanUnlock(0x100));
  EXPECT_FALSE(v2->rpcCanFlush());
  EXPECT_EQ(v2->rpcFlush(), -3);
  rpc.target.functions[f[2]] = [&](FakeLoaderTarget &t, const FakeLoaderTarget::Call &c) {
    EXPECT_EQ(c.r0, handles + 0x40) << "the handle of the second driver";
    EXPECT_EQ(c.r3, c.sp);
    t.setWord(c.r3, c.r1);
    t.setWord(c.r3 + 4, c.r2);
    return 1u;
  };
  unsigned erasedStart, erasedSize;
  rpc.memory->erase(0x1300, 0x500, &erasedStart, &erasedSize);
  const auto erases = rpc.target.callsTo(f[2]);
  ASSERT_EQ(erases.size(), 2u) << "sector by sector";
  EXPECT_EQ(erases[0].r1, 0x1000u);
  EXPECT_EQ(erases[0].r2, 0x400u);
  EXPECT_EQ(erases[1].r1, 0x1400u);
  EXPECT_EQ(erases[0].sp, kStack - 8);
  EXPECT_EQ(erasedStart, 0x1000u);
  EXPECT_EQ(erasedSize, 0x800u);
  EXPECT_EQ(rpc.target.depth, 0);
}
