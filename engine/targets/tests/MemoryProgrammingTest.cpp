// Memory programming through the target interface base: titles, lines,
// progress, outcomes, cancellation, sessions and differential programming.
#include "LoadFileTestSupport.h"
#include "TargetTestSupport.h"

#include "HException.h"
#include "LoadFileSections.h"
#include "PunctuationProvider.h"

#include <gtest/gtest.h>
#include <functional>

using namespace ttest;
using lftest::errorOf;

namespace {

std::string joined(const QStringList &lines)
{
  return lines.join(QLatin1Char('\n')).toStdString();
}

struct Programming : ::testing::Test
{
  RecordingHelper helper;
  FakeMemory flash{0x08000000, 0x4000};
  FakeTarget target{&helper, &flash};

  void SetUp() override
  {
    flash.flash = true;
    std::fill(flash.bytes.begin(), flash.bytes.end(), 0xFF);
  }
  void TearDown() override { PunctuationProvider::global().setTypographic(false); }
};

} // namespace

TEST_F(Programming, DownloadLinesProgressAndLastBlockFlag)
{
  const QByteArray text = pattern(0x180, 1), data = pattern(0x40, 2);
  BlockLoadFile file({named(".text", 0x08000000, text), named(".noinit", 0x08002000, pattern(0x10, 3)),
                      unnamed(0x08001000, data)});
  helper.properties[QStringLiteral("target_loader_no_load_sections")] = QStringLiteral(".bss;;.noinit");
  flash.writeLimit = 0x100;
  for (bool typographic : {false, true}) {
    PunctuationProvider::global().setTypographic(typographic);
    const QString dash = typographic ? QString(QChar(0x2014)) : QStringLiteral("--");
    const QString quoted = typographic ? QString(QChar(0x2018)) + "app.hex" + QChar(0x2019) : QStringLiteral("'app.hex'");
    helper.calls.clear();
    flash.lastFlags.clear();
    target.download(&file, "/some/dir/app.hex", false, false);
    const QStringList expected = {
        "begin 111 Downloading " + quoted + " to Fake Target Interface",
        "progress 0/464 Programming bytes",
        "message Programming 384 bytes of .text addresses 08000000 " + dash + " 0800017f",
        "progress 256",
        "progress 384",
        "message Not loading section .noinit",
        "progress 400",
        "message Programming 64 bytes of addresses 08001000 " + dash + " 0800103f",
        "progress 464",
        "end Download successful",
    };
    EXPECT_EQ(joined(helper.calls), joined(expected));
    // The last write of the flash list alone carries the last-block flag.
    EXPECT_EQ(flash.lastFlags, (std::vector<bool>{false, false, true}));
  }
  EXPECT_EQ(flash.at(0x08000000, 0x180), text);
  EXPECT_EQ(flash.at(0x08001000, 0x40), data);
  EXPECT_EQ(flash.at(0x08002000, 0x10), QByteArray(0x10, char(0xFF))) << "a no-load section was written";
}

TEST_F(Programming, LineFormatsOfEveryUse)
{
  struct Case
  {
    std::function<void(LoadFileInterface &)> run;
    const char *named;
    const char *unnamed;
  };
  const Case cases[] = {
      {[&](LoadFileInterface &f) { target.eraseLoadFile(&f, "f.hex", false, false); },
       "message Erasing 16 bytes of .a addresses 08000100 -- 0800010f",
       "message Erasing 16 bytes of addresses 08000200 -- 0800020f"},
      {[&](LoadFileInterface &f) { target.download(&f, "f.hex", false, false); },
       "message Programming 16 bytes of .a addresses 08000100 -- 0800010f",
       "message Programming 16 bytes of addresses 08000200 -- 0800020f"},
      {[&](LoadFileInterface &f) { target.verify(&f, "f.hex", false, false); },
       "message Verifying 16 bytes of .a addresses 08000100 -- 0800010f",
       "message Verifying 16 bytes of addresses 08000200 -- 0800020f"},
      {[&](LoadFileInterface &f) { target.lockSections(&flash, f.sections().list(), 32); },
       "message Locking 16 bytes of .a addresses 08000100 -- 0800010f",
       "message Locking 16 bytes of addresses 08000200 -- 0800020f"},
      {[&](LoadFileInterface &f) { target.unlockSections(&flash, f.sections().list(), 32); },
       "message Unlocking 16 bytes of .a addresses 08000100 -- 0800010f",
       "message Unlocking 16 bytes of addresses 08000200 -- 0800020f"},
  };
  for (const Case &c : cases) {
    BlockLoadFile file({named(".a", 0x08000100, QByteArray(16, char(0xFF))), unnamed(0x08000200, QByteArray(16, char(0xFF)))});
    helper.calls.clear();
    c.run(file);
    const QStringList lines = helper.callsStartingWith({"message"});
    ASSERT_EQ(lines.size(), 2) << joined(helper.calls);
    EXPECT_EQ(lines[0].toStdString(), c.named);
    EXPECT_EQ(lines[1].toStdString(), c.unnamed);
  }
}

// Every public procedure's title and its three outcomes.
TEST_F(Programming, TitlesAndOutcomesOfEveryProcedure)
{
  AddressRangeList done;
  BlockLoadFile file({named(".text", 0x08000000, pattern(64, 4))});
  LoadFileSections destination;
  struct Case
  {
    const char *title;
    std::function<void()> run;
    const char *success;
    const char *cancelled; // null: no cancel check in the procedure
    const char *failed;
  };
  const Case cases[] = {
      {"Erasing all memory", [&] { target.eraseAll(); }, "Erase successful", nullptr, "Erase failed"},
      {"Erasing all memory", [&] { target.eraseAll(&flash, "Boot"); }, "Erase successful", nullptr, "Erase failed"},
      {"Erasing memory range", [&] { target.eraseRange(&flash, done, 0x08000000, 0x100); }, "Erase successful",
       "Erase cancelled", "Erase failed"},
      {"Locking All Memory", [&] { target.lockAll(); }, "Lock successful", nullptr, "Lock failed"},
      {"Locking all memory", [&] { target.lockAll(&flash, "Boot"); }, "Lock succesful", nullptr, "Lock failed"},
      {"Locking memory range", [&] { target.lockRange(&flash, 0x08000000, 0x100); }, "Lock successful",
       "Lock cancelled", "Lock failed"},
      {"Unlocking all memory", [&] { target.unlockAll(); }, "Unlock successful", nullptr, "Unlock failed"},
      {"Unlocking all memory", [&] { target.unlockAll(&flash, "Boot"); }, "Unlock successful", nullptr,
       "Unlock failed"},
      {"Unlocking memory range", [&] { target.unlockRange(&flash, 0x08000000, 0x100); }, "Unlock successful",
       "Unlock cancelled", "Unlock failed"},
      {"Erasing 'a.elf' on Fake Target Interface", [&] { target.eraseLoadFile(&file, "x/a.elf", false, false); },
       "Erase successful", "Erase cancelled", "Erase failed"},
      {"Downloading 'a.elf' to Fake Target Interface", [&] { target.download(&file, "x/a.elf", false, false); },
       "Download successful", "Download cancelled", "Download failed"},
      {"Verifying 'a.elf' on Fake Target Interface", [&] { target.verify(&file, "x/a.elf", false, false); },
       "Verify successful", "Verify cancelled", "Verify failed"},
      {"Uploading a.elf from Fake Target Interface", [&] { target.upload(&file, "x/a.elf", &destination); },
       "Upload successful", nullptr, "Upload failed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // Success.
    done.clear();
    helper.calls.clear();
    helper.cancelAfterChecks = -1;
    flash.failing = false;
    std::fill(flash.bytes.begin(), flash.bytes.end(), 0xFF);
    target.download(&file, "prep", false, false); // so that verify matches
    helper.calls.clear();
    EXPECT_EQ(errorOf(c.run), "");
    ASSERT_FALSE(helper.calls.isEmpty());
    EXPECT_EQ(helper.calls.first(), QStringLiteral("begin 111 ") + c.title);
    if (QByteArray(c.success) == "Upload successful") {
      EXPECT_EQ(helper.calls.at(helper.calls.size() - 2), "report plain flag Upload complete");
    }
    EXPECT_EQ(helper.calls.last(), QStringLiteral("end ") + c.success);
    EXPECT_EQ(target.programmingSessionDepth(), 0);
    // Cancelled at the first check.
    if (c.cancelled) {
      done.clear();
      helper.calls.clear();
      helper.cancelChecks = 0;
      helper.cancelAfterChecks = 0;
      EXPECT_EQ(errorOf(c.run), c.cancelled);
      EXPECT_EQ(helper.calls.at(helper.calls.size() - 2), QStringLiteral("report error flag ") + c.cancelled);
      EXPECT_EQ(helper.calls.last(), QStringLiteral("end ") + c.cancelled);
      EXPECT_EQ(target.programmingSessionDepth(), 0);
      helper.cancelAfterChecks = -1;
    }
    // A memory fault: logged twice and passed on unchanged.
    done.clear();
    helper.calls.clear();
    flash.failing = true;
    EXPECT_EQ(errorOf(c.run), "memory fault");
    EXPECT_EQ(helper.calls.at(helper.calls.size() - 2), QStringLiteral("report error flag ") + c.failed);
    EXPECT_EQ(helper.calls.last(), QStringLiteral("end ") + c.failed);
    EXPECT_EQ(target.programmingSessionDepth(), 0);
    flash.failing = false;
  }
}

TEST_F(Programming, VerifyMismatchReportsFailureWithoutThrowing)
{
  BlockLoadFile file({named(".text", 0x08000000, pattern(3000, 5))});
  flash.verifyLimit = 1024;
  target.download(&file, "a.bin", false, false);
  flash.bytes[2500] ^= 0x01;
  helper.calls.clear();
  EXPECT_FALSE(target.verify(&file, "a.bin", false, false));
  const QStringList expected = {"begin 111 Verifying 'a.bin' on Fake Target Interface",
                                "progress 0/3000 Verifying bytes",
                                "message Verifying 3000 bytes of .text addresses 08000000 -- 08000bb7",
                                "progress 1024",
                                "progress 2048",
                                "progress 3000",
                                "report error flag Verify failed",
                                "end Verify failed"};
  EXPECT_EQ(joined(helper.calls), joined(expected));
  EXPECT_EQ(target.programmingSessionDepth(), 0);
}

TEST_F(Programming, EraseRangeEdgeCases)
{
  AddressRangeList done;
  // Length 0: the line and a progress of 0, nothing erased.
  target.eraseRange(&flash, done, 0x08000000, 0);
  EXPECT_TRUE(helper.calls.contains("message Erasing 0 bytes of addresses 08000000 -- 08000000"));
  EXPECT_TRUE(helper.calls.contains("progress 0/0 Erasing bytes"));
  EXPECT_TRUE(flash.log.isEmpty());
  // An unlimited erase block erases the range in one call; the sector span
  // that the memory reports is what counts as done.
  flash.sectorSize = 0x400;
  target.eraseRange(&flash, done, 0x08000010, 0x900);
  EXPECT_EQ(flash.log, QStringList{"e 8000010 2304"});
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(done.at(0)->first(), 0x08000000u);
  EXPECT_EQ(done.at(0)->last(), 0x08000BFFu);
  // Over a range already done: nothing erased, the bytes still counted.
  flash.log.clear();
  helper.calls.clear();
  target.eraseRange(&flash, done, 0x08000400, 0x200);
  EXPECT_TRUE(flash.log.isEmpty());
  EXPECT_TRUE(helper.calls.contains("progress 512"));
  // Block limits cut the range.
  flash.eraseLimit = 0x400;
  flash.sectorSize = 0;
  done.clear();
  target.eraseRange(&flash, done, 0x08001000, 0x900);
  EXPECT_EQ(flash.log, (QStringList{"e 8001000 1024", "e 8001400 1024", "e 8001800 256"}));
  EXPECT_EQ(flash.beginEraseCalls, flash.endEraseCalls);
  // A memory that answers a block limit of 0 is still worked through.
  flash.eraseLimit = 0;
  flash.log.clear();
  done.clear();
  target.eraseRange(&flash, done, 0x08002000, 3);
  EXPECT_EQ(flash.log.size(), 3);
  flash.eraseLimit = 0x400;
  // A range past the top of the address space stops at its last address.
  FakeMemory top(0xFFFFF000, 0x1000);
  flash.log.clear();
  AddressRangeList topDone;
  target.eraseRange(&top, topDone, 0xFFFFFF00, 0x200);
  EXPECT_EQ(top.log, QStringList{"e ffffff00 256"});
  EXPECT_TRUE(helper.calls.contains("message Erasing 256 bytes of addresses ffffff00 -- ffffffff"));
  target.lockRange(&top, 0xFFFFFFF0, 0x100);
  EXPECT_EQ(top.log.last(), QStringLiteral("l fffffff0 16"));
  // A failing erase still ends the erase series.
  flash.throwOnErase = true;
  const int ends = flash.endEraseCalls;
  EXPECT_EQ(errorOf([&] { target.eraseRange(&flash, done, 0x08003000, 0x10); }), "erase failed");
  EXPECT_EQ(flash.endEraseCalls, ends + 1);
}

TEST_F(Programming, NestedSessionsStartAndStopTheLoaderOnce)
{
  BlockLoadFile file({named(".text", 0x08000000, pattern(100, 6))});
  target.beginMemoryProgramming();
  target.eraseLoadFile(&file, "a", false, false);
  target.download(&file, "a", false, false);
  EXPECT_TRUE(target.verify(&file, "a", false, false));
  EXPECT_EQ(target.startLoaderCalls, 1);
  EXPECT_EQ(target.stopLoaderCalls, 0);
  EXPECT_EQ(target.flashRangeList().count(), 1) << "the ranges were cleared inside the outer session";
  target.endMemoryProgramming();
  EXPECT_EQ(target.startLoaderCalls, 1);
  EXPECT_EQ(target.stopLoaderCalls, 1);
  EXPECT_EQ(target.programmingSessionDepth(), 0);
  // An unbalanced end does not go below zero; a stopLoader that throws
  // still ends the session.
  target.endMemoryProgramming();
  EXPECT_EQ(target.programmingSessionDepth(), 0);
  target.beginMemoryProgramming();
  target.stopLoaderThrows = true;
  EXPECT_EQ(errorOf([&] { target.endMemoryProgramming(); }), "loader did not stop");
  EXPECT_EQ(target.programmingSessionDepth(), 0);
}

TEST_F(Programming, NotLoadableFilesAndNullMemories)
{
  BlockLoadFile file({named(".text", 0x08000000, pattern(16, 7))});
  file.setLoadable(false);
  EXPECT_TRUE(target.verify(&file, "a", false, false));
  target.download(&file, "a", false, false);
  target.eraseLoadFile(&file, "a", false, false);
  target.upload(&file, "a", nullptr);
  EXPECT_TRUE(helper.calls.isEmpty());
  EXPECT_EQ(target.startLoaderCalls, 0);
  AddressRangeList done;
  EXPECT_TRUE(target.verifySections(nullptr, done, file.sections().list(), 16, false, false));
  target.programSections(nullptr, done, file.sections().list(), 16, false, false);
  target.eraseSections(nullptr, done, file.sections().list(), 16, false, false, true);
  EXPECT_TRUE(helper.calls.isEmpty());
}

TEST_F(Programming, SectionsWithoutDataAreFilledWithZeros)
{
  BlockLoadFile file({noData(".zero", 0x08000100, 0x30)});
  flash.fillLimit = 0x20;
  target.download(&file, "z", false, false);
  EXPECT_EQ(flash.at(0x08000100, 0x30), QByteArray(0x30, 0));
  EXPECT_TRUE(target.verify(&file, "z", false, false));
}

TEST_F(Programming, ModifiedDataIsUsedOnlyWhenAskedAndPresent)
{
  const QByteArray original = pattern(32, 8);
  BlockLoadFile file({named(".a", 0x08000000, original), named(".b", 0x08000100, original)});
  file.sections().at(0)->modifiableData()[0] = char(original[0] ^ 0x5A);
  target.download(&file, "m", true, false);
  EXPECT_EQ(uint8_t(flash.bytes[0]), uint8_t(original[0] ^ 0x5A));
  EXPECT_EQ(flash.at(0x08000100, 32), original) << "a section without a modified copy uses its file data";
}

TEST_F(Programming, DifferentialDownloadTouchesOnlyTheRangesOfTheSession)
{
  flash.differentialCapable = true;
  flash.sectorSize = 0x400;
  flash.verifyLimit = 0x400;
  flash.eraseLimit = 0x400;
  const QByteArray image = pattern(0x1000, 9);
  BlockLoadFile file({named(".text", 0x08000000, image)});
  target.download(&file, "d", false, false);
  ASSERT_EQ(flash.at(0x08000000, 0x1000), image);

  // One sector changed: the differential erase finds it, and program and
  // verify touch that sector only.
  QByteArray changed = image;
  changed[0x500] = char(changed[0x500] ^ 0xFF);
  BlockLoadFile second({named(".text", 0x08000000, changed)});
  target.beginMemoryProgramming();
  target.eraseLoadFile(&second, "d", false, true);
  flash.log.clear();
  target.download(&second, "d", false, true);
  EXPECT_EQ(flash.log, QStringList{"w 8000400 1024"});
  flash.log.clear();
  EXPECT_TRUE(target.verify(&second, "d", false, true));
  EXPECT_EQ(flash.log, QStringList{"v 8000400 1024"});
  target.endMemoryProgramming();
  EXPECT_EQ(flash.at(0x08000000, 0x1000), changed);

  // An erase pass that finds nothing different marks nothing, and then
  // nothing is written or verified again.
  target.beginMemoryProgramming();
  flash.log.clear();
  target.eraseLoadFile(&second, "d", false, true);
  EXPECT_EQ(flash.log.filter(QStringLiteral("e ")).size(), 0);
  EXPECT_EQ(target.flashRangeList().count(), 0);
  flash.log.clear();
  target.download(&second, "d", false, true);
  EXPECT_TRUE(target.verify(&second, "d", false, true));
  EXPECT_EQ(flash.log.filter(QStringLiteral("w ")), QStringList());
  EXPECT_EQ(flash.log.filter(QStringLiteral("v ")), QStringList());
  target.endMemoryProgramming();
  EXPECT_EQ(flash.at(0x08000000, 0x1000), changed);

  // Without an erase pass in the session nothing is marked: everything is
  // programmed and verified, so the download is never reported successful
  // having written nothing.
  flash.log.clear();
  std::fill(flash.bytes.begin(), flash.bytes.end(), 0xFF);
  target.download(&file, "d", false, true);
  EXPECT_EQ(flash.log.filter(QStringLiteral("w ")).size(), 1);
  EXPECT_EQ(flash.at(0x08000000, 0x1000), image);
  flash.log.clear();
  EXPECT_TRUE(target.verify(&file, "d", false, true));
  EXPECT_EQ(flash.log.filter(QStringLiteral("v ")).size(), 4);

  // With differential download switched off in the host, the whole file is
  // erased and programmed.
  helper.differential = false;
  target.beginMemoryProgramming();
  flash.log.clear();
  target.eraseLoadFile(&second, "d", false, true);
  EXPECT_EQ(flash.log.filter(QStringLiteral("v ")).size(), 0);
  EXPECT_EQ(flash.log.filter(QStringLiteral("e ")).size(), 4);
  target.endMemoryProgramming();
}

TEST_F(Programming, EraseOnlyWhereNeededMarksWithoutErasing)
{
  flash.eraseNeeded = false;
  BlockLoadFile file({named(".text", 0x08000000, pattern(0x200, 10))});
  target.beginMemoryProgramming();
  target.eraseLoadFile(&file, "n", false, false);
  EXPECT_TRUE(flash.log.filter(QStringLiteral("e ")).isEmpty());
  ASSERT_EQ(target.flashRangeList().count(), 1);
  EXPECT_EQ(target.flashRangeList().at(0)->last(), 0x080001FFu);
  target.endMemoryProgramming();
}

TEST_F(Programming, EraseAllMarksEverythingAndEepromIsSeparate)
{
  FakeMemory eeprom(0x00F00000, 0x100);
  FakeTarget both(&helper, &flash, &eeprom);
  both.beginMemoryProgramming();
  both.eraseAll();
  EXPECT_EQ(flash.eraseAllCalls, 1);
  EXPECT_EQ(eeprom.eraseAllCalls, 1);
  EXPECT_TRUE(helper.calls.contains("progress 0/10 Erasing entire Flash memory"));
  EXPECT_TRUE(helper.calls.contains("progress 0/10 Erasing entire EEPROM memory"));
  ASSERT_EQ(both.flashRangeList().count(), 1);
  EXPECT_EQ(both.flashRangeList().at(0)->rangeSize(), uint64_t(1) << 32);
  // The EEPROM list starts its own last-block count.
  BlockLoadFile file({named(".text", 0x08000000, pattern(16, 11))}, {named(".ee", 0x00F00000, pattern(8, 12))});
  both.download(&file, "e", false, false);
  EXPECT_EQ(flash.lastFlags, std::vector<bool>{true});
  EXPECT_EQ(eeprom.lastFlags, std::vector<bool>{true});
  both.endMemoryProgramming();
  EXPECT_EQ(eeprom.at(0x00F00000, 8), pattern(8, 12));
  // Read back, the EEPROM sections go to the destination's second list,
  // which owns them.
  LoadFileSections back;
  both.upload(&file, "e", &back);
  ASSERT_EQ(back.secondary().size(), 1);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(back.secondary().at(0)->data()), 8), pattern(8, 12));
  EXPECT_EQ(back.count(), 1);
  // A memory that may not be erased is left alone by eraseAll.
  FakeMemory rom(0x0, 0x100, false, 4, false);
  FakeTarget romTarget(&helper, &rom);
  romTarget.eraseAll();
  EXPECT_EQ(rom.eraseAllCalls, 0);
}

TEST_F(Programming, UploadReadsBlocksIntoNewSections)
{
  flash.readLimit = 1024;
  const QByteArray image = pattern(3000, 13);
  std::copy(image.begin(), image.end(), flash.bytes.begin());
  BlockLoadFile file({named(".text", 0x08000000, QByteArray(3000, 0))});
  LoadFileSections destination;
  target.upload(&file, "u.hex", &destination);
  EXPECT_EQ(flash.log, (QStringList{"r 8000000 1024", "r 8000400 1024", "r 8000800 952"}));
  EXPECT_TRUE(helper.calls.contains("message uploading section .text: size 0xbb8, addr 0x8000000"));
  ASSERT_EQ(destination.count(), 1);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(destination.at(0)->data()), 3000), image);
  EXPECT_STREQ(destination.at(0)->name(), ".text");
  // A failed read ends the upload with an error naming the address.
  flash.unreadable.insert(0x08000500);
  LoadFileSections again;
  EXPECT_EQ(errorOf([&] { target.upload(&file, "u.hex", &again); }), "cannot read target memory at 0x08000400");
  EXPECT_EQ(again.count(), 0);
}

TEST_F(Programming, CheckLoadFileFitsTheAccessibleRanges)
{
  BlockLoadFile file({named(".text", 0x08000000, pattern(0x100, 14))});
  target.checkLoadFileFits(&file); // no ranges known: anything fits
  flash.accessibleRanges().addRange(0x08000000, 0x0800007F, false);
  flash.accessibleRanges().addRange(0x08000080, 0x080000FF, 1, false);
  EXPECT_EQ(errorOf([&] { target.checkLoadFileFits(&file); }),
            "The 0x08000000 - 0x080000FF load section does not fit the target description.");
  flash.accessibleRanges().clear();
  flash.accessibleRanges().addRange(0x08000000, 0x0803FFFF, false);
  EXPECT_EQ(errorOf([&] { target.checkLoadFileFits(&file); }), "");
  EXPECT_TRUE(helper.calls.isEmpty());
}

TEST_F(Programming, BlankCheckIsRefused)
{
  EXPECT_EQ(errorOf([&] { target.blankCheck(&flash, 0, 4); }), "Blank check not possible on this target interface");
  EXPECT_EQ(errorOf([&] { flash.blankCheck(0, 4); }), "Blank check not possible on this target interface");
}

TEST_F(Programming, ACancelInsideAnUploadEndsTheSessionAsFailed)
{
  struct CancellingMemory : FakeMemory
  {
    using FakeMemory::FakeMemory;
    bool readBytes(unsigned, unsigned, unsigned char *) override { throw TolmCancelException(); }
  } memory(0x08000000, 0x100);
  FakeTarget t(&helper, &memory);
  BlockLoadFile file({named(".text", 0x08000000, QByteArray(16, 0))});
  LoadFileSections destination;
  EXPECT_THROW(t.upload(&file, "u", &destination), TolmCancelException);
  EXPECT_EQ(t.programmingSessionDepth(), 0);
  EXPECT_EQ(t.stopLoaderCalls, 1);
  EXPECT_EQ(helper.calls.last(), QStringLiteral("end Upload failed"));
}
