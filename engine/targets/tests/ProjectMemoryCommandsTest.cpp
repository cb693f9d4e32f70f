// The memory commands of a project: which commands a target's memories
// give, and their execution over the project's load files against a
// toolchain-built image (objcopy's binary image is the reference).
#include "LoadFileTestSupport.h"
#include "TargetTestSupport.h"

#include "HException.h"
#include "IntelHexLoadFile.h"
#include "LoadFileList.h"
#include "LoadFileSections.h"
#include "ProjectMemoryCommands.h"

#include <gtest/gtest.h>

using namespace ttest;

namespace {

// Section addresses in the load file are absolute, so subtracting this base turns them into
// offsets into the reference image. The test program therefore has to be linked at this address.
const uint32_t flashBase = 0x08000000;

// A memory whose abilities the test chooses.
class AbleMemory : public FakeMemory
{
public:
  AbleMemory(uint32_t base, uint32_t size, bool erase, bool verify, bool lock, bool unlock)
      : FakeMemory(base, size), erase_(erase), verify_(verify), lock_(lock), unlock_(unlock)
  {
  }
  bool canErase() override { return erase_; }
  bool canVerify() override { return verify_; }
  bool canLock() override { return lock_; }
  bool canUnlock() override { return unlock_; }

private:
  bool erase_, verify_, lock_, unlock_;
};

// A target with named memories; records the selections.
class NamedTarget : public FakeTarget
{
public:
  // The target keeps plain pointers and deletes nothing here; the helper and both memories must
  // outlive it.
  NamedTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *flash, FakeMemory *second)
      : FakeTarget(helper, flash), second(second)
  {
  }
  QStringList memoryInterfaceNames() override { return names; }
  // The empty name is recorded like the others, so a test can tell from the last entry that the
  // default memory was selected again.
  void selectMemoryInterface(const QString &name) override
  {
    selections << name;
    selected = name;
  }
  // A name other than RAM, the empty one included, gives the flash, which makes the flash the
  // default memory.
  TargetMemoryInterface *selectedMemoryInterface() override
  {
    return selected == QLatin1String("RAM") ? static_cast<TargetMemoryInterface *>(second) : flash;
  }
  FakeMemory *second;
  QStringList names{QStringLiteral("FLASH"), QStringLiteral("RAM")};
  QStringList selections;
  QString selected;
};

// The target takes the addresses of the members above it, so it is declared last: it is built
// after them and destroyed before them.
struct Fixture
{
  RecordingHelper helper;
  AbleMemory flash{flashBase, 0x20000, true, true, true, true};
  AbleMemory ram{0x20000000, 0x5000, false, true, false, false};
  NamedTarget target{&helper, &flash, &ram};
};

} // namespace

TEST(ProjectMemoryCommands, EachMemoryGivesProgramAndTheOperationsItSupports)
{
  Fixture f;
  const QList<ProjectMemoryCommands::Command> commands = ProjectMemoryCommands::commands(&f.target);
  // The low digit of an identifier is the memory's position in the name list and the rest is the
  // operation: verify is 0x200 for FLASH and 0x201 for RAM. RAM has no erase, lock or unlock row
  // because the fixture turns those abilities off.
  const struct
  {
    const char *title, *text;
    int identifier;
  } expected[] = {
      {"FLASH", "Program FLASH", 0x700}, {"FLASH", "Erase FLASH", 0x100}, {"FLASH", "Verify FLASH", 0x200},
      {"FLASH", "Lock FLASH", 0x800},    {"FLASH", "Unlock FLASH", 0x1000}, {"RAM", "Program RAM", 0x701},
      {"RAM", "Verify RAM", 0x201},
  };
  // This must stop the test on a mismatch, since the loop uses the index of the commands to read
  // the expected table.
  ASSERT_EQ(commands.size(), int(std::size(expected)));
  for (int i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].title, expected[i].title) << i;
    EXPECT_EQ(commands[i].text, expected[i].text) << i;
    EXPECT_EQ(commands[i].identifier, expected[i].identifier) << i;
  }
  // Each memory is selected while its commands are made, the default after.
  EXPECT_EQ(f.target.selections, (QStringList{"FLASH", "RAM", ""}));
  // A target without memory names has no commands.
  f.target.names.clear();
  EXPECT_TRUE(ProjectMemoryCommands::commands(&f.target).isEmpty());
  EXPECT_TRUE(ProjectMemoryCommands::commands(nullptr).isEmpty());
}

TEST(ProjectMemoryCommands, ProgramVerifyAndTheComparisonOfAToolchainImage)
{
  const QString hexPath = lftest::fixture("blink.hex");
  ASSERT_TRUE(QFile::exists(hexPath)) << "the ARM test program was not built";
  const QByteArray reference = lftest::readAll(lftest::fixture("blink.bin"));
  ASSERT_FALSE(reference.isEmpty());
  Fixture f;
  // A flash full of 0x5A differs from the image, so a Program command that wrote nothing would
  // show in the byte comparison at the end.
  std::fill(f.flash.bytes.begin(), f.flash.bytes.end(), 0x5A);
  IntelHexLoadFile file(hexPath);
  LoadFileList files;
  files.append(&file, hexPath, true, false);

  int completes = 0, comparisons = 0, shown = 0;
  QByteArray readBack;
  ProjectMemoryCommands::Questions questions;
  questions.verifyComplete = [&] { completes++; };
  // Answering true asks for the differences to be shown, which leads to the one call of
  // showDifferences counted below.
  questions.compareDifferences = [&] {
    comparisons++;
    return true;
  };
  // The bytes are copied out so that they can be checked after the run. Sections are joined
  // without their gaps, so index 0x10 is image offset 0x10 as long as the first section starts at
  // the flash base and reaches that far.
  questions.showDifferences = [&](const QList<LoadFileSectionInterface *> &, LoadFileSections &back,
                                  TargetMemoryInterface *) {
    shown++;
    readBack.clear();
    for (LoadFileSectionInterface *s : back.list())
      readBack += QByteArray(reinterpret_cast<const char *>(s->data()), int(s->size()));
  };

  // The rows depend on their order: they share one flash, and the counters are not reset, so the
  // expected numbers are running totals. The third row stays at one completion because a mismatch
  // asks for the comparison instead.
  const struct
  {
    const char *what;
    int identifier;
    bool corruptFirst;
    int completes, comparisons;
  } cases[] = {
      {"Program: no message on success", 0x700, false, 0, 0},
      {"Verify of the programmed image: complete", 0x200, false, 1, 0},
      {"Verify after a byte changed: the comparison", 0x200, true, 1, 1},
      {"Program again mends it without a message", 0x700, false, 1, 1},
  };
  for (const auto &c : cases) {
    if (c.corruptFirst)
      f.flash.bytes[0x10] ^= 0xFF;
    ProjectMemoryCommands::run(&f.target, c.identifier, files, questions);
    EXPECT_EQ(completes, c.completes) << c.what;
    EXPECT_EQ(comparisons, c.comparisons) << c.what;
    // Depth 0 means that whatever programming session the command opened has been closed again.
    EXPECT_EQ(f.target.programmingSessionDepth(), 0) << c.what;
    EXPECT_EQ(f.target.selections.last(), QString()) << c.what;
    EXPECT_TRUE(f.target.selections.contains("FLASH")) << c.what;
  }
  EXPECT_EQ(shown, 1);
  // The read-back holds the changed byte where the file has objcopy's.
  ASSERT_GT(readBack.size(), 0x10);
  EXPECT_EQ(uint8_t(readBack[0x10]), uint8_t(reference[0x10]) ^ 0xFF);
  // The flash holds objcopy's image wherever the file has bytes.
  for (LoadFileSectionInterface *s : file.sections().list())
    EXPECT_EQ(f.flash.at(s->address(), s->size()), reference.mid(int(s->address() - flashBase), int(s->size())))
        << std::hex << s->address();
}

TEST(ProjectMemoryCommands, FailuresCloseTheSessionAndRestoreTheDefaultMemory)
{
  const QString hexPath = lftest::fixture("blink.hex");
  ASSERT_TRUE(QFile::exists(hexPath)) << "the ARM test program was not built";
  Fixture f;
  IntelHexLoadFile file(hexPath);
  const struct
  {
    const char *what;
    bool mainFile;
    bool failing;
    const char *message;
  } cases[] = {
      {"no main load file", false, false, "invalid file"},
      {"the memory fails", true, true, "memory fault"},
  };
  for (const auto &c : cases) {
    // The list is new for each case because the flag that makes the file the main one is given
    // when it is appended.
    LoadFileList files;
    files.append(&file, hexPath, c.mainFile, false);
    f.flash.failing = c.failing;
    // Cleared so that the selections checked below come from this run and not from the case
    // before.
    f.target.selections.clear();
    // If nothing is thrown the message stays empty, the search finds nothing, and the case fails;
    // a missing exception needs no check of its own.
    std::string message;
    try {
      ProjectMemoryCommands::run(&f.target, 0x700, files, {});
    } catch (const HException &e) {
      message = e.text();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(f.target.programmingSessionDepth(), 0) << c.what;
    ASSERT_FALSE(f.target.selections.isEmpty()) << c.what;
    EXPECT_EQ(f.target.selections.last(), QString()) << c.what;
  }
}
