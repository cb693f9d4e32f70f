// The ARM target interface's loader start and stop over a fake target: the
// loader's RAM is saved, the loader downloaded, verified and started; the
// stop resets or stops the target and writes the RAM back, also when the
// loader fails; debug access stays balanced.
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <string>

#include "ARM_VANDRO_RPC_MemoryInterface.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "FakeLoaderTarget.h"
#include "HException.h"
#include "Path.h"
#include "VandroRPCLoader.h"

using loadertest::FakeLoaderTarget;

namespace {

const uint32_t kRAM = 0x20000000u;

using loadertest::failureText;

QString loaderPath(const char *name)
{
  return QStringLiteral(ARMTARGET_LOADERS_DIR "/") + QString::fromLatin1(name);
}

uint32_t symbolOf(const char *loader, const char *name)
{
  ElfFile elf;
  elf.load(Path(loaderPath(loader)));
  const ElfSymbol *s = elf.findSymbol(QString::fromLatin1(name));
  return s ? s->value() : 0;
}

struct LoaderTarget : ::testing::Test
{
  LoaderTarget() : target(0x10000, false, &helper, kRAM)
  {
    auto &p = helper.properties;
    p[QStringLiteral("arm_target_flash_loader_file_path")] = loaderPath("loader_v1.elf");
    p[QStringLiteral("arm_target_loader_first_program_section")] = QStringLiteral("loader");
    // The last section's end has only the "_section_end__" form.
    p[QStringLiteral("arm_target_loader_last_program_section")] = QStringLiteral("stack");
    p[QStringLiteral("arm_target_loader_reset_after_download")] = QStringLiteral("No");
    p[QStringLiteral("arm_target_loader_operation_timeout")] = QStringLiteral("2500");
    p[QStringLiteral("arm_target_loader_erase_all_timeout")] = QStringLiteral("40000");
    target.prepareConnection();
    for (size_t i = 0; i < target.bytes.size(); ++i)
      target.bytes[i] = (unsigned char)(i * 7 + 1);
    pattern = target.bytes;
    // The loader's start and exit breakpoints: the exit when the PC is the
    // start's return address.
    target.run = [this](FakeLoaderTarget &t) {
      ++runs;
      const bool exit = t.regs.values[15] == 0x20000100u;
      t.regs.values[0] = exit ? exitStatus : 0x20002000u;
      t.regs.values[1] = exit ? 0 : 0x20002FFFu;
      t.regs.values[2] = exit ? VANDRO_RPC_TAG_EXIT : VANDRO_RPC_TAG_SERVER;
      t.regs.values[3] = VANDRO_RPC_LOADER_ID;
      t.regs.values[13] = 0x20003800u;
      t.regs.values[14] = 0x20000101u;
      return true;
    };
    target.functions[symbolOf("loader_v1.elf", "vandro_flush")] = [](FakeLoaderTarget &,
                                                                     const FakeLoaderTarget::Call &) { return 1u; };
  }
  ~LoaderTarget() override { target.releaseTarget(); }

  loadertest::ElfOpeningHelper helper;
  FakeLoaderTarget target;
  std::vector<unsigned char> pattern;
  int runs = 0;
  uint32_t exitStatus = 1;
};

} // namespace

TEST_F(LoaderTarget, StartSavesTheRAMAndStopWritesItBack)
{
  target.beginMemoryProgramming();
  auto *rpc = dynamic_cast<ARM_VANDRO_RPC_MemoryInterface *>(target.flashLoaderMemory());
  ASSERT_NE(rpc, nullptr);
  EXPECT_EQ(target.flashMemory(), rpc);
  EXPECT_TRUE(rpc->serverIsRunning());
  EXPECT_EQ(rpc->operationTimeoutMs(), 2500);
  EXPECT_EQ(rpc->longTimeoutMs(), 40000);
  EXPECT_EQ(rpc->windowFirst(), symbolOf("loader_v1.elf", "__loader_start__"));
  EXPECT_EQ(rpc->windowLast(), symbolOf("loader_v1.elf", "__stack_section_end__"));
  EXPECT_EQ(target.depth, 0);
  EXPECT_EQ(runs, 1);
  // The loader image is in target memory: its first word is the start-up.
  ElfFile elf;
  elf.load(Path(loaderPath("loader_v1.elf")));
  const unsigned char *code = elf.readMemory(kRAM, 16, false);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(0, std::memcmp(&target.bytes[0], code, 16));
  EXPECT_EQ(helper.callsStartingWith({QStringLiteral("end")}).filter(QStringLiteral("Verify successful")).size(), 1);

  // A program's bytes inside the loader's RAM wait in the copy.
  const unsigned char bytes[] = {0xA1, 0xA2, 0xA3};
  target.flashMemory()->writeBytes(kRAM + 0x10, 3, bytes);
  EXPECT_EQ(0, std::memcmp(&target.bytes[0], code, 16));
  target.endMemoryProgramming();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(target.stops, 1);
  EXPECT_EQ(target.resets, 0);
  EXPECT_EQ(target.flashMemory(), &target);
  EXPECT_EQ(target.bytes[0x10], 0xA1);
  EXPECT_EQ(target.bytes[0x12], 0xA3);
  // The rest of the loader's RAM is as it was before the loader came.
  const size_t saved = rpc->windowLast() - kRAM + 1;
  EXPECT_EQ(0, std::memcmp(&target.bytes[0x13], &pattern[0x13], saved - 0x13));
  EXPECT_EQ(target.bytes[saved], pattern[saved]);

  // With a reset after the download: reset, staying stopped.
  helper.properties[QStringLiteral("arm_target_loader_reset_after_download")] = QStringLiteral("Yes");
  target.prepareConnection();
  target.beginMemoryProgramming();
  target.endMemoryProgramming();
  EXPECT_EQ(target.resets, 1);
  EXPECT_FALSE(target.running);
  EXPECT_EQ(target.stops, 1);
  EXPECT_EQ(helper.opened, 2);
  EXPECT_EQ(helper.released, 1);
}

TEST_F(LoaderTarget, AFailingStopStillStopsTheTargetAndRestoresTheRAM)
{
  target.beginMemoryProgramming();
  const unsigned char bytes[] = {0xB1};
  target.flashMemory()->writeBytes(kRAM + 0x20, 1, bytes);
  exitStatus = (uint32_t)-10;
  EXPECT_EQ(failureText([&] { target.endMemoryProgramming(); }), "Loader error: invalid or unsupported device");
  EXPECT_EQ(target.programmingSessionDepth(), 0);
  EXPECT_EQ(target.stops, 1);
  EXPECT_EQ(target.bytes[0x20], 0xB1);
  EXPECT_EQ(target.bytes[0], pattern[0]);
  EXPECT_EQ(target.flashMemory(), &target);
  EXPECT_EQ(target.depth, 0);
}

TEST_F(LoaderTarget, ALoaderThatDoesNotVerifyIsNotStarted)
{
  // The target reads back something else than was written.
  target.onRead = [](uint32_t address, uint32_t length, unsigned char *data) {
    if (address <= kRAM + 4 && address + length > kRAM + 4)
      data[kRAM + 4 - address] ^= 0x40;
  };
  EXPECT_EQ(failureText([&] { target.beginMemoryProgramming(); }), "Loader verify failed");
  EXPECT_EQ(runs, 0);
  target.endMemoryProgramming();
  EXPECT_EQ(target.depth, 0);
  EXPECT_EQ(target.programmingSessionDepth(), 0);
}

TEST_F(LoaderTarget, WithoutALoaderOnlyDebugAccessIsBracketed)
{
  // A loader path that is no ELF image leaves no loader memory interface,
  // with the reason in the target log; so does an empty path.
  for (const QString &path : {loaderPath("missing.elf"), QString()}) {
    helper.properties[QStringLiteral("arm_target_flash_loader_file_path")] = path;
    target.prepareConnection();
    EXPECT_EQ(target.flashLoaderMemory(), nullptr);
  }
  EXPECT_EQ(helper.callsStartingWith({QStringLiteral("error")}).size(), 1) << helper.calls.join('\n').toStdString();
  target.beginMemoryProgramming();
  EXPECT_EQ(target.depth, 1);
  EXPECT_EQ(target.flashMemory(), &target);
  target.endMemoryProgramming();
  EXPECT_EQ(target.depth, 0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(target.stops, 0);

  // A loader whose image cannot be made into a loader interface fails its
  // start; the stop after it leaves debug access alone.
  helper.properties[QStringLiteral("arm_target_flash_loader_file_path")] = loaderPath("program.elf");
  target.prepareConnection();
  EXPECT_EQ(failureText([&] { target.beginMemoryProgramming(); }),
            "Loader does not have a vandro_rpc_loader_start or vandro_dcc_rpc_loader_start function");
  target.endMemoryProgramming();
  EXPECT_EQ(target.depth, 0);
}
