// The remote-call flash loaders, built for Cortex-M3, run on the simulator
// target: their flash is plain RAM of the memory plug-in that the loaders
// model as sectors that erase to 0xFF, take programming that only clears
// bits and keep a lock bit per sector.  A program downloaded through the
// loader must leave memory equal to objcopy's image of it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <functional>
#include <memory>
#include <string>

#include "ARMArchitecture.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARM_VANDRO_RPC_MemoryInterfaceV1.h"
#include "ARM_VANDRO_RPC_MemoryInterfaceV2.h"
#include "AddressRange.h"
#include "AddressRangeList.h"
#include "ElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "Path.h"
#include "FakeLoaderTarget.h"
#include "TargetTestSupport.h"
#include "loaders/vandro.h"

namespace {

const uint32_t kController = 0x40000000u;
const uint32_t kBankB = 0x00100000u;
const uint32_t kLoaderRAM = 0x20000000u;

class CortexM3 : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
  QString coreTypeName(int) override { return QStringLiteral("Cortex-M3"); }
};

// The ELF-opening helper with the memory map of the simulated board.
class LoaderHelper : public loadertest::ElfOpeningHelper
{
public:
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    ranges.addRange(0x00000000u, 0x0001FFFFu, AddressRange::ReadOnly, false);
    ranges.addRange(kBankB, kBankB + 0x7FFF, bankBReadWrite ? AddressRange::ReadWrite : AddressRange::ReadOnly, false);
    ranges.addRange(0x20000000u, 0x2000FFFFu, AddressRange::ReadWrite, false);
  }
  bool bankBReadWrite = false;
};

QString built(const char *name)
{
  return QStringLiteral(ARMTARGET_LOADERS_DIR "/") + QString::fromLatin1(name);
}

QByteArray fileBytes(const char *name)
{
  QFile f(built(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

using loadertest::failureText;

// A Cortex-M3 simulator whose flash banks and controller are RAM of the
// default plug-in, with a loader configured.
struct LoaderSimulator
{
  explicit LoaderSimulator(const char *loader, const QString &parameter = QString())
  {
    auto &p = helper.properties;
    p[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    p[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("RAM;0x0;0x20000;RAM;0x00100000;0x8000;RAM;0x20000000;0x10000;RAM;0x40000000;0x100");
    p[QStringLiteral("arm_simulator_run_target_loader")] = QStringLiteral("Yes");
    p[QStringLiteral("arm_target_flash_loader_file_path")] = built(loader);
    p[QStringLiteral("arm_target_loader_first_program_section")] = QStringLiteral("loader");
    p[QStringLiteral("arm_target_loader_parameter")] = parameter;
    p[QStringLiteral("arm_target_loader_reset_after_download")] = QStringLiteral("Yes");
    p[QStringLiteral("arm_target_loader_operation_timeout")] = QStringLiteral("10000");
    p[QStringLiteral("arm_target_loader_erase_all_timeout")] = QStringLiteral("60000");
    for (const char *capability :
         {"arm_target_loader_can_erase_range", "arm_target_loader_can_erase_all", "arm_target_loader_can_lock_range",
          "arm_target_loader_can_lock_all", "arm_target_loader_can_unlock_range", "arm_target_loader_can_unlock_all",
          "arm_target_loader_can_only_download_after_erase", "arm_target_loader_can_peek"})
      p[QString::fromLatin1(capability)] = QStringLiteral("Yes");
    target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
  }
  ~LoaderSimulator()
  {
    if (target)
      target->disconnect();
  }

  ARM_VANDRO_RPC_MemoryInterface *rpc()
  {
    return dynamic_cast<ARM_VANDRO_RPC_MemoryInterface *>(target->flashLoaderMemory());
  }
  uint32_t word(uint32_t address) { return target->peekUint32(address); }
  QByteArray read(uint32_t address, int size)
  {
    QByteArray bytes(size, 0);
    EXPECT_TRUE(target->readBytes(address, unsigned(size), reinterpret_cast<unsigned char *>(bytes.data())));
    return bytes;
  }
  void openProgram()
  {
    program = std::make_unique<ElfDwarfFile>(Path(built("program.elf")));
    program->open(false, 0, false, false, true);
  }
  uint32_t loaderSymbol(const char *name)
  {
    ElfFile elf;
    elf.load(Path(helper.properties.value(QStringLiteral("arm_target_flash_loader_file_path"))));
    const ElfSymbol *s = elf.findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }

  LoaderHelper helper;
  CortexM3 arm;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  std::unique_ptr<ElfDwarfFile> program;
};

struct Download
{
  const char *loader;
  uint32_t parameter;
  const char *name;
};

void PrintTo(const Download &d, std::ostream *out)
{
  *out << d.name;
}

class LoaderDownload : public ::testing::TestWithParam<Download>
{
};

} // namespace

TEST_P(LoaderDownload, ProgramEqualsObjcopyImageAndTheLoaderRAMComesBack)
{
  const Download d = GetParam();
  const bool v2 = std::string(d.loader) == "loader_v2.elf";
  LoaderSimulator sim(d.loader, QStringLiteral("0x%1").arg(d.parameter, 0, 16));
  // Bank B is flash only for the V2 loader; for V1 it is plain RAM.
  sim.helper.bankBReadWrite = !v2;
  sim.target->prepareConnection();

  // RAM with a pattern the loader will overwrite, flash that is not erased,
  // and the first sector of each bank locked.
  QByteArray pattern(0x4000, 0);
  for (int i = 0; i < pattern.size(); ++i)
    pattern[i] = char(i * 13 + 5);
  sim.target->writeBytes(kLoaderRAM, 0x4000, reinterpret_cast<const unsigned char *>(pattern.constData()));
  const QByteArray zeros(0x20000, 0);
  sim.target->writeBytes(0, 0x20000, reinterpret_cast<const unsigned char *>(zeros.constData()));
  sim.target->pokeUint32(kController, 0x1);
  sim.target->pokeUint32(kController + 4, 0x1);

  sim.openProgram();
  sim.target->beginMemoryProgramming();
  ARM_VANDRO_RPC_MemoryInterface *rpc = sim.rpc();
  ASSERT_NE(rpc, nullptr);
  EXPECT_EQ(v2, dynamic_cast<ARM_VANDRO_RPC_MemoryInterfaceV2 *>(rpc) != nullptr);
  EXPECT_TRUE(rpc->serverIsRunning());
  EXPECT_EQ(rpc->communicationBufferSize(), 4096u);
  EXPECT_EQ(rpc->hasCache(), (d.parameter & LOADER_HOST_CACHE) != 0);
  EXPECT_EQ(rpc->sectorsKnown(), (d.parameter & LOADER_SECTOR_ERASE) != 0);
  EXPECT_TRUE(rpc->hasWindow());
  EXPECT_EQ(rpc->windowFirst(), kLoaderRAM);
  EXPECT_EQ(rpc->windowLast(), sim.loaderSymbol("__loader_end__"));
  EXPECT_TRUE(rpc->supportsDifferentialDownload());
  sim.target->eraseLoadFile(sim.program.get(), "program.elf", false, false);
  sim.target->download(sim.program.get(), "program.elf", false, false);
  EXPECT_TRUE(sim.target->verify(sim.program.get(), "program.elf", false, false));
  // The locked sectors were unlocked for their erase.
  EXPECT_EQ(sim.word(kController), 0u);
  EXPECT_EQ(sim.word(kController + 4), v2 ? 0u : 0x1u);
  sim.target->endMemoryProgramming();
  EXPECT_FALSE(rpc->serverIsRunning());

  const QByteArray flash = fileBytes("program_flash.bin");
  ASSERT_GT(flash.size(), 0x10000) << "the program reaches the 32 KB sectors";
  EXPECT_EQ(sim.read(0, flash.size()), flash);
  EXPECT_EQ(sim.read(kBankB, fileBytes("program_bank_b.bin").size()), fileBytes("program_bank_b.bin"));
  // Erased flash beyond the program reads 0xFF up to the end of its sector.
  const uint32_t end = uint32_t(flash.size());
  const uint32_t sectorEnd = end < 0x10000 ? (end + 0xFFF) & ~0xFFFu : 0x18000;
  EXPECT_EQ(sim.read(end, int(sectorEnd - end)), QByteArray(int(sectorEnd - end), char(0xFF)));

  // The loader's RAM is the saved pattern again, with the program's bytes
  // that were held in the copy.
  const QByteArray overlay = fileBytes("program_overlay.bin");
  QByteArray expected = pattern.left(int(rpc->windowLast() - kLoaderRAM + 1));
  expected.replace(0x100, overlay.size(), overlay);
  EXPECT_EQ(sim.read(kLoaderRAM, expected.size()), expected);
  EXPECT_EQ(sim.helper.calls.filter(QStringLiteral("Download failed")).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderDownload,
                         ::testing::Values(Download{"loader_v1.elf", 0, "v1"},
                                           Download{"loader_v1.elf", LOADER_HOST_CACHE | LOADER_SECTOR_ERASE,
                                                    "v1_cache_sectors"},
                                           Download{"loader_v2.elf", 0, "v2"},
                                           Download{"loader_v2.elf", LOADER_HOST_CACHE, "v2_cache"},
                                           Download{"loader_v2.elf", LOADER_SECTOR_ERASE, "v2_sectors"}),
                         [](const ::testing::TestParamInfo<Download> &info) { return std::string(info.param.name); });

TEST(FlashLoaderSimulator, FlashModelCRCLocksAndSectors)
{
  LoaderSimulator sim("loader_v1.elf");
  sim.target->beginMemoryProgramming();
  ARM_VANDRO_RPC_MemoryInterface *rpc = sim.rpc();
  ASSERT_NE(rpc, nullptr);
  TargetMemoryInterface *flash = sim.target->flashMemory();
  ASSERT_EQ(flash, rpc);

  // Erase to 0xFF, then the CRC-32 check value through vandro_crc32.
  unsigned start = 0, size = 0;
  flash->erase(0x3010, 0x10, &start, &size);
  EXPECT_EQ(start, 0x3000u);
  EXPECT_EQ(size, 0x1000u);
  EXPECT_EQ(sim.read(0x3000, 0x1000), QByteArray(0x1000, char(0xFF)));
  const unsigned char check[] = "123456789";
  flash->writeBytes(0x3000, 9, check);
  EXPECT_EQ(~rpc->rpcCRC(0x3000, 9, 0xFFFFFFFFu), 0xFC891918u);
  EXPECT_TRUE(flash->verifyBytes(0x3000, 9, check));

  // Programming only clears bits: a second write without an erase leaves
  // the AND of both, and verify says so.
  const unsigned char other[] = "ABCDEFGHI";
  flash->writeBytes(0x3000, 9, other);
  EXPECT_FALSE(flash->verifyBytes(0x3000, 9, other));
  QByteArray anded(9, 0);
  for (int i = 0; i < 9; ++i)
    anded[i] = char(check[i] & other[i]);
  EXPECT_EQ(sim.read(0x3000, 9), anded);
  unsigned char back[9];
  ASSERT_TRUE(flash->readBytes(0x3000, 9, back));
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back), 9), anded);

  // A fill through the loader, and a lock that refuses writes.
  flash->erase(0x3000, 1, nullptr, nullptr);
  flash->fillBytes(0x3100, 0x20, 0x5A);
  EXPECT_EQ(sim.read(0x3100, 0x20), QByteArray(0x20, 0x5A));
  flash->lock(0x3000, 0x1000);
  EXPECT_EQ(sim.word(kController), 1u << 3);
  EXPECT_EQ(failureText([&] { flash->writeBytes(0x3000, 9, check); }), "Memory write operation failed: memory is locked");
  EXPECT_EQ(rpc->status(), -2);
  // Erase unlocks and tries once more.
  flash->erase(0x3000, 0x1000, nullptr, nullptr);
  EXPECT_EQ(sim.word(kController), 0u);
  flash->lockAll();
  EXPECT_EQ(sim.word(kController), 0x3FFFFu);
  flash->unlockAll();
  EXPECT_EQ(sim.word(kController), 0u);
  flash->lockAll();
  flash->eraseAll();
  EXPECT_EQ(sim.word(kController), 0u);
  EXPECT_EQ(sim.read(0x1FFF0, 16), QByteArray(16, char(0xFF)));

  // Sector sizes from the loader.
  uint32_t sectorStart, sectorSize;
  rpc->sectorContaining(0x5123, 4, sectorStart, sectorSize);
  EXPECT_EQ(sectorStart, 0x5000u);
  EXPECT_EQ(sectorSize, 0x1000u);
  rpc->sectorContaining(0x1ABCD, 4, sectorStart, sectorSize);
  EXPECT_EQ(sectorStart, 0x18000u);
  EXPECT_EQ(sectorSize, 0x8000u);
  rpc->sectorContaining(0x20000000, 4, sectorStart, sectorSize);
  EXPECT_EQ(sectorSize, 0u);
  EXPECT_EQ(sectorStart, 0u);

  // Outside the flash the loader has no driver: refused unless the memory
  // map calls the range read-write.
  EXPECT_EQ(failureText([&] { flash->writeBytes(kBankB, 9, check); }),
            "Memory write operation failed: no driver installed for memory range");
  sim.target->endMemoryProgramming();
  sim.helper.bankBReadWrite = true;
  sim.target->prepareConnection();
  sim.target->beginMemoryProgramming();
  sim.target->flashMemory()->writeBytes(kBankB, 9, check);
  sim.target->endMemoryProgramming();
  EXPECT_EQ(sim.read(kBankB, 9), QByteArray(reinterpret_cast<const char *>(check), 9));
  // The loader image was opened again for the new preparation and the old
  // one released.
  EXPECT_EQ(sim.helper.opened, 2);
  EXPECT_EQ(sim.helper.released, 1);
}

TEST(FlashLoaderSimulator, DriverTableOfTheV2Loader)
{
  LoaderSimulator sim("loader_v2.elf");
  const uint32_t flushes = sim.loaderSymbol("flush_count");
  sim.target->beginMemoryProgramming();
  auto *rpc = dynamic_cast<ARM_VANDRO_RPC_MemoryInterfaceV2 *>(sim.rpc());
  ASSERT_NE(rpc, nullptr);
  const auto &drivers = rpc->drivers();
  ASSERT_EQ(drivers.size(), 2u);
  EXPECT_EQ(drivers[0].handleAddress, sim.word(sim.loaderSymbol("vandro_drivers")));
  EXPECT_EQ(drivers[0].start(), 0u);
  EXPECT_EQ(drivers[0].size(), 0x20000u);
  ASSERT_EQ(drivers[0].geometry.size(), 2u);
  EXPECT_EQ(drivers[0].geometry[0], std::make_pair(16u, 0x1000u));
  EXPECT_EQ(drivers[0].geometry[1], std::make_pair(2u, 0x8000u));
  EXPECT_EQ(drivers[0].extensions[VANDRO_EXTENSION_RANGE_TEST], 0u);
  EXPECT_EQ(drivers[1].start(), kBankB);
  EXPECT_NE(drivers[1].extensions[VANDRO_EXTENSION_RANGE_TEST], 0u);
  EXPECT_EQ(drivers[1].functions[VANDRO_FUNCTION_FLUSH] & 1u, 1u) << "a Thumb function";

  // The range test finds bank B; only it reads through the loader.
  EXPECT_EQ(rpc->driverFor(kBankB + 0x7FFF), &drivers[1]);
  EXPECT_EQ(rpc->driverFor(kBankB + 0x8000), nullptr);
  EXPECT_EQ(rpc->driverFor(0x1FFFF), &drivers[0]);
  EXPECT_TRUE(rpc->rpcCanRead(kBankB));
  EXPECT_FALSE(rpc->rpcCanRead(0x100));
  EXPECT_EQ(rpc->rpcSectorSize(0x10000), 0x8000u);
  EXPECT_EQ(rpc->rpcSectorSize(kBankB + 0x2345), 0x1000u);
  EXPECT_EQ(rpc->rpcSectorSize(0x20000), 0u);
  // No driver: -5; bank A has no flush function, bank B one.
  EXPECT_EQ(rpc->rpcWrite(0x30000, rpc->communicationBuffer(), 4), -5);
  EXPECT_TRUE(rpc->rpcCanFlush());

  // A write, read back through bank B's read function.
  unsigned erasedStart, erasedSize;
  rpc->erase(kBankB + 0x1000, 0x1800, &erasedStart, &erasedSize);
  EXPECT_EQ(erasedStart, kBankB + 0x1000);
  EXPECT_EQ(erasedSize, 0x2000u);
  const unsigned char data[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
  rpc->writeBytes(kBankB + 0x1FFE, 5, data);
  unsigned char back[5] = {};
  ASSERT_TRUE(rpc->readBytes(kBankB + 0x1FFE, 5, back));
  EXPECT_EQ(0, std::memcmp(back, data, 5));
  EXPECT_TRUE(rpc->verifyBytes(kBankB + 0x1FFE, 5, data));
  sim.target->endMemoryProgramming();
  // The stop flushed every driver that can.
  EXPECT_EQ(sim.word(flushes), 1u);
}

TEST(FlashLoaderSimulator, StartAndStopMessages)
{
  const struct
  {
    uint32_t parameter;
    const char *message;
  } starts[] = {
    {LOADER_EXIT_WITH_MESSAGE, "Loader error: Flash controller not responding (Prüfsumme ungültig, 温度)"},
    {LOADER_EXIT_AT_ONCE, "VANDRO RPC loader has exited without starting server"},
    {LOADER_EXIT_WITH_CODE, "Loader error: error reading CFI information"},
    {LOADER_BUFFER_7, "Loader communication buffer too small"},
    {LOADER_UNKNOWN_TAG, "Unknown VANDRO RPC loader tag"},
    {LOADER_NOT_VANDRO, "Loader is not a VANDRO RPC loader"},
  };
  for (const auto &s : starts) {
    SCOPED_TRACE(s.message);
    LoaderSimulator sim("loader_v1.elf", QString::number(s.parameter));
    EXPECT_EQ(failureText([&] { sim.target->beginMemoryProgramming(); }), s.message);
    ASSERT_NE(sim.rpc(), nullptr);
    EXPECT_FALSE(sim.rpc()->serverIsRunning());
    // The failed start leaves nothing running; the stop does nothing more.
    sim.target->endMemoryProgramming();
    EXPECT_EQ(sim.target->programmingSessionDepth(), 0);
  }

  // Eight bytes after the start is enough: a buffer of nine bytes, and
  // writes go in pieces of nine.
  {
    LoaderSimulator sim("loader_v1.elf", QString::number(LOADER_BUFFER_8));
    sim.target->beginMemoryProgramming();
    ASSERT_TRUE(sim.rpc()->serverIsRunning());
    EXPECT_EQ(sim.rpc()->communicationBufferSize(), 9u);
    TargetMemoryInterface *flash = sim.target->flashMemory();
    flash->erase(0x8000, 0x1000, nullptr, nullptr);
    QByteArray text("twenty-five bytes of text");
    flash->writeBytes(0x8003, unsigned(text.size()), reinterpret_cast<const unsigned char *>(text.constData()));
    sim.target->endMemoryProgramming();
    EXPECT_EQ(sim.read(0x8003, text.size()), text);
  }

  // A message at the loader's exit fails the stop, yet the program's bytes
  // held in the RAM copy are written back.
  {
    LoaderSimulator sim("loader_v1.elf", QString::number(LOADER_EXIT_MESSAGE));
    sim.target->beginMemoryProgramming();
    const unsigned char bytes[] = {9, 8, 7};
    sim.target->flashMemory()->writeBytes(kLoaderRAM + 0x200, 3, bytes);
    EXPECT_EQ(failureText([&] { sim.target->endMemoryProgramming(); }), "Loader error: flash left in an unknown state");
    EXPECT_EQ(sim.read(kLoaderRAM + 0x200, 3), QByteArray("\x09\x08\x07"));
  }

  // Missing functions and symbols.
  {
    LoaderSimulator sim("loader_v1_nofill.elf");
    sim.target->beginMemoryProgramming();
    EXPECT_EQ(failureText([&] { sim.target->flashMemory()->fillBytes(0x100, 4, 0); }),
              "The function \"vandro_fill\" has not been linked into the loader executable");
    sim.target->endMemoryProgramming();
  }
  {
    LoaderSimulator sim("program.elf");
    EXPECT_EQ(failureText([&] { sim.target->beginMemoryProgramming(); }),
              "Loader does not have a vandro_rpc_loader_start or vandro_dcc_rpc_loader_start function");
    sim.target->endMemoryProgramming();
  }
  {
    LoaderSimulator sim("loader_v2.elf");
    sim.helper.properties[QStringLiteral("arm_target_loader_first_program_section")] = QStringLiteral("nosuch");
    sim.target->prepareConnection();
    EXPECT_EQ(failureText([&] { sim.target->beginMemoryProgramming(); }), "Cannot find __nosuch_start__ symbol in loader.");
    sim.target->endMemoryProgramming();
  }
}
