// ROM table walk and core identification on the Cortex-M model, and the
// walks that must end in bounded time on forged tables.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "ARMRegisters.h"
#include "ARMv7MDebugInterface.h"
#include "CortexMDebugModel.h"
#include "HException.h"

namespace {

struct Identified
{
  CortexMDebugModel model;
  QStringList lines;
  // The lines with the log groups' openings and closings among them.
  QStringList events;
  ARMv7MDebugInterface debug;
  explicit Identified(const CortexMDebugModel::Options &options = CortexMDebugModel::Options())
      : model(options), debug(&model, host())
  {
  }
  ARMv7MDebugInterface::Host host()
  {
    ARMv7MDebugInterface::Host h;
    h.output = [this](const QString &line) {
      lines << line;
      events << line;
    };
    h.beginGroup = [this](const QString &title) { events << "begin " + title; };
    h.endGroup = [this](const QString &result) { events << "end " + result; };
    return h;
  }
};

} // namespace

TEST(CoreSightIdentification, WalksTheCortexM3ROMTable)
{
  Identified t;
  t.debug.identify(true);
  // Names and revisions from the component identification values of the
  // Cortex-M3 r2p1 manual (revision = peripheral ID 2 bits 7:4).
  const QStringList expected = {
      "ROM Table 0xe00ff000",
      "CM3-SCS Rev 0 Base Address 0xe000e000",
      "DWT Rev 3 Base Address 0xe0001000",
      "FPB Rev 2 Base Address 0xe0002000",
      "CM3-ITM Rev 3 Base Address 0xe0000000",
      "CM3-TPIU Rev 0 Base Address 0xe0040000",
      "ETM-M3 Rev 3 Base Address 0xe0041000",
      "Cortex-M3 r2p1",
      "Num Breakpoints 6",
      "Num Watchpoints 4",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_EQ(t.debug.coreKind, 2);
  EXPECT_EQ(t.debug.coreDebugBase, 0xE000E000u);
  EXPECT_EQ(t.debug.itmBase, 0xE0000000u);
  EXPECT_EQ(t.debug.tpiuBase, 0xE0040000u);
  EXPECT_EQ(t.debug.etmBase, 0xE0041000u);
  EXPECT_TRUE(t.debug.hasCycleCounter());
  // Halting debug on, FPB on, TRCENA set by the SCS identification.
  uint32_t v;
  ASSERT_TRUE(t.model.readWord(0xE000EDF0u, v));
  EXPECT_EQ(v & 1u, 1u);
  ASSERT_TRUE(t.model.readWord(0xE0002000u, v));
  EXPECT_EQ(v & 1u, 1u);
  ASSERT_TRUE(t.model.readWord(0xE000EDFCu, v));
  EXPECT_TRUE(v & 0x01000000u);
}

TEST(CoreSightIdentification, CortexM4AndFPBVersion2)
{
  CortexMDebugModel::Options options;
  options.coreType = 17;
  options.fpbVersion = 1;
  Identified t(options);
  t.debug.identify(true);
  EXPECT_TRUE(t.lines.contains("CM4-SCS Rev 0 Base Address 0xe000e000")) << t.lines.join("\n").toStdString();
  EXPECT_TRUE(t.lines.contains("FPB Version 2 Rev 2 Base Address 0xe0002000"));
  EXPECT_TRUE(t.lines.contains("Cortex-M4 r0p1"));
  EXPECT_EQ(t.debug.fpbVersion, 1);
}

TEST(CoreSightIdentification, UnknownComponentsAndSkippedEntries)
{
  Identified t;
  // A fifth entry marked not present, and an unknown debug component of
  // ARM's (designer 0x3B, part 0x999) at 0xE0043000 in its place.
  t.model.overrideWord(0xE00FF010u, 0xFFF41002u);
  t.model.overrideWord(0xE00FF014u, 0xFFF44003u);
  const uint32_t base = 0xE0043000u;
  const uint32_t ids[][2] = {{0xFD0, 0x04}, {0xFE0, 0x99}, {0xFE4, 0xB9}, {0xFE8, 0x1B}, {0xFEC, 0x00},
                             {0xFF0, 0x0D}, {0xFF4, 0x90}, {0xFF8, 0x05}, {0xFFC, 0xB1}, {0xFC8, 0x12},
                             {0xFCC, 0x34}};
  for (const auto &id : ids)
    t.model.overrideWord(base + id[0], id[1]);
  // After it, one whose JEP 106 code is not used (PID bit 19 clear).
  t.model.overrideWord(0xE00FF018u, 0xFFF45003u);
  const uint32_t other = 0xE0044000u;
  const uint32_t ids2[][2] = {{0xFD0, 0x00}, {0xFE0, 0x21}, {0xFE4, 0x03}, {0xFE8, 0x00}, {0xFEC, 0x00},
                              {0xFF0, 0x0D}, {0xFF4, 0xF0}, {0xFF8, 0x05}, {0xFFC, 0xB1}, {0xFC8, 0},
                              {0xFCC, 0}};
  for (const auto &id : ids2)
    t.model.overrideWord(other + id[0], id[1]);
  t.debug.identify(true);
  EXPECT_TRUE(t.lines.contains(
      "PrimeCell peripheral ID 0xb105f00d Base Address 0xe0044000 Peripheral ID 0x0000000321 4KB Count = 1 "
      "JEP 106 code = 0x0 0x0 not used RevAnd 0x0 Customer Modified 0x0 Rev 0 Part Number 0x321 Device ID 0x00 "
      "Device Type 0x00"))
      << t.lines.join("\n").toStdString();
  EXPECT_TRUE(t.lines.contains("Skipping ROM Table Entry 0xfff41002")) << t.lines.join("\n").toStdString();
  EXPECT_TRUE(t.lines.contains(
      "Debug Component ID 0xb105900d Base Address 0xe0043000 Peripheral ID 0x04001bb999 4KB Count = 1 "
      "JEP 106 code = 0x4 0x3b RevAnd 0x0 Customer Modified 0x0 Rev 1 Part Number 0x999 Device ID 0x12 "
      "Device Type 0x34"))
      << t.lines.join("\n").toStdString();
}

TEST(CoreSightIdentification, ForgedTablesEndInBoundedTime)
{
  // A ROM table whose first entry points at itself (offset 0).
  {
    Identified t;
    t.model.overrideWord(0xE00FF000u, 0x00000003u);
    EXPECT_THROW(t.debug.identify(true), HException);
    EXPECT_TRUE(t.lines.contains("ROM Table 0xe00ff000 refers to itself: not walked again"))
        << t.lines.join("\n").toStdString();
    EXPECT_LT(t.lines.size(), 20);
  }
  // Two tables that name each other.
  {
    Identified t;
    t.model.overrideWord(0xE00FF000u, 0x00001003u); // -> 0xE0100000
    const uint32_t other = 0xE0100000u;
    t.model.overrideWord(other, 0xFFFFF003u); // -> back to 0xE00FF000
    t.model.overrideWord(other + 4, 0);
    const uint32_t rom[][2] = {{0xFD0, 0x04}, {0xFE0, 0xC3}, {0xFE4, 0xB4}, {0xFE8, 0x0B}, {0xFEC, 0},
                               {0xFF0, 0x0D}, {0xFF4, 0x10}, {0xFF8, 0x05}, {0xFFC, 0xB1}, {0xFC8, 0}, {0xFCC, 1}};
    for (const auto &w : rom)
      t.model.overrideWord(other + w[0], w[1]);
    EXPECT_THROW(t.debug.identify(true), HException);
    EXPECT_EQ(t.lines.count("ROM Table 0xe00ff000 refers to itself: not walked again"), 1)
        << t.lines.join("\n").toStdString();
  }
  // A table and components that read as all ones: 100 entries at most.
  {
    Identified t;
    for (uint32_t i = 0; i < 1024; ++i)
      t.model.overrideWord(0xE00FF000u + 4 * i, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < 1024; ++i)
      t.model.overrideWord(0xE00FE000u + 4 * i, 0xFFFFFFFFu);
    EXPECT_THROW(t.debug.identify(true), HException);
    int components = 0;
    for (const QString &line : t.lines)
      if (line.startsWith("PrimeCell peripheral ID 0xffffffff Base Address 0xe00fe000"))
        ++components;
    EXPECT_EQ(components, 100) << t.lines.join("\n").toStdString().substr(0, 400);
  }
  // A table whose entry cannot be read ends there.
  {
    Identified t;
    t.model.failWord(0xE00FF004u);
    EXPECT_NO_THROW(t.debug.identify(true));
    EXPECT_EQ(t.lines.size(), 5) << t.lines.join("\n").toStdString();
  }
}

TEST(CoreSightIdentification, TablesNestedTooDeeplyAreNotWalked)
{
  Identified t;
  // Every table's first entry names a further table 0x1000 above it.
  t.model.overrideWord(0xE00FF000u, 0x00001003u);
  for (uint32_t k = 1; k <= 12; ++k) {
    const uint32_t base = 0xE00FF000u + 0x1000u * k;
    t.model.overrideWord(base, 0x00001003u);
    const uint32_t rom[][2] = {{0xFD0, 0x04}, {0xFE0, 0xC3}, {0xFE4, 0xB4}, {0xFE8, 0x0B}, {0xFEC, 0},
                               {0xFF0, 0x0D}, {0xFF4, 0x10}, {0xFF8, 0x05}, {0xFFC, 0xB1}, {0xFC8, 0}, {0xFCC, 1}};
    for (const auto &w : rom)
      t.model.overrideWord(base + w[0], w[1]);
  }
  EXPECT_THROW(t.debug.identify(true), HException);
  EXPECT_TRUE(t.lines.contains("ROM Table 0xe0108000 nested deeper than 8 tables: not walked"))
      << t.lines.join("\n").toStdString();
}

// The walk and the core's name are one "Identifying" group of the target
// log, closed when the comparators are counted, or with "Core type
// mismatch" when no M-profile core was found; a failure closes it too.
TEST(CoreSightIdentification, TheIdentificationIsOneLogGroup)
{
  {
    Identified t;
    t.debug.identify(true);
    ASSERT_GE(t.events.size(), 3);
    EXPECT_EQ(t.events.front(), "begin Identifying");
    EXPECT_EQ(t.events.mid(1, t.lines.size()), t.lines);
    EXPECT_EQ(t.events.back(), "end ");
    EXPECT_EQ(t.events.count("end "), 1);
  }
  {
    // A table whose entries read as all ones names no system control space.
    Identified t;
    for (uint32_t i = 0; i < 1024; ++i)
      t.model.overrideWord(0xE00FF000u + 4 * i, 0xFFFFFFFFu);
    EXPECT_THROW(t.debug.identify(true), HException);
    EXPECT_EQ(t.events.front(), "begin Identifying");
    EXPECT_EQ(t.events.back(), "end Core type mismatch");
    EXPECT_EQ(t.events.filter(QRegularExpression("^end ")).size(), 1) << t.events.join("\n").toStdString();
  }
  {
    // Without identification nothing is written.
    Identified t;
    t.debug.identify(false);
    EXPECT_TRUE(t.events.isEmpty());
  }
}
