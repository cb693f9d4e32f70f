/*
 * Checks the rig itself, once for each compiler variant, before other tests rely on its answers.
 * The first test runs the program on the board, builds a ReferenceState from every stop and
 * compares its CFA with gdb's, then compares memory at the last stop with the program image. The
 * second asks gdb about the file alone, including a command that must fail.
 */
#include "ReferenceRig.h"
#include "ReferenceState.h"

#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSymbol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class ReferenceRigTest : public testing::TestWithParam<rig::Variant>
{
};

QStringList rigStops()
{
  QStringList list;
  // A missing mark has already been reported by stopLocation and adds an empty entry here.
  for (const char *name : {"leaf", "nested", "blocks-end", "floats", "walk", "main-end"})
    list << rig::stopLocation("rig_program.c", name);
  return list;
}
}

// Every stop of the table is reached once; the frame the ".debug_frame"
// rules give equals gdb's "frame at", and RAM holds what the program left.
TEST_P(ReferenceRigTest, StopsGiveRegistersFramesAndRam)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::Options options;
  options.breakpoints = rigStops();
  // "add" is reached by function name; the other doesn't exist and must show up in the setup
  // answers without producing a stop.
  options.breakpoints << "add" << "no_such_function";
  const rig::Run run = rig::runReference(elf, options);
  // Six marks and two names make eight breakpoints, of which seven can be hit. This must be an
  // ASSERT because stops.back() below needs at least one stop.
  ASSERT_EQ(run.stops.size(), size_t(options.breakpoints.size() - 1)) << run.setup.join('\n').toStdString();
  EXPECT_TRUE(run.setup.join('\n').contains("no_such_function"));
  for (const rig::Stop &stop : run.stops) {
    SCOPED_TRACE(stop.location.toStdString());
    rig::ReferenceState state(elf, stop, run.ramStart);
    // The default ramSize, as the options leave it unchanged.
    EXPECT_EQ(stop.ram.size(), 0x10000);
    EXPECT_EQ(state.registers().size(), 17u);
    EXPECT_TRUE(stop.hasRegister("xpsr"));
    EXPECT_GE(state.reg(13), 0x20000000u);
    EXPECT_LT(state.reg(13), 0x20010000u);
    // cfa() also returns 0xFFFFFFFF when it finds no usable rule, so without this check two
    // missing values would compare as equal below.
    EXPECT_NE(stop.frameAt, 0xFFFFFFFFu) << stop.frameText.toStdString();
    EXPECT_EQ(state.cfa(), stop.frameAt) << stop.frameText.toStdString();
    // The stop's pc is where gdb placed the breakpoint.
    EXPECT_TRUE(stop.frameText.contains(QString("pc = 0x%1").arg(state.reg(15), 0, 16))) << stop.frameText.toStdString();
  }
  // Memory reads: unchanged initialised data in RAM equals the image's copy
  // in flash, constants come from flash, the result is in RAM.
  rig::ReferenceState last(elf, run.stops.back(), run.ramStart);
  for (const char *name : {"g_double", "g_text", "g_const", "g_matrix"}) {
    const ElfSymbol *symbol = last.elf().findSymbol(name);
    ASSERT_NE(symbol, nullptr) << name;
    const uint32_t size = symbol->entry().st_size;
    std::vector<unsigned char> target(size), image(size);
    ASSERT_TRUE(last.memory().readBytes(symbol->value(), size, target.data())) << name;
    const ElfSymbol *load = last.elf().findSymbol("_data_load");
    const ElfSymbol *start = last.elf().findSymbol("_data_start");
    ASSERT_TRUE(load && start);
    // Initialised data is linked for RAM but stored in flash. With the data starting at 0x20000000
    // and its copy at 0x1000, a symbol at 0x20000008 is read from 0x1008. Constants already have a
    // flash address and keep it.
    const uint32_t from = symbol->value() >= 0x20000000 ? symbol->value() - start->value() + load->value() : symbol->value();
    ASSERT_NE(last.elf().readMemory(from, size, false, image.data()), nullptr);
    EXPECT_EQ(target, image) << name;
  }
  unsigned char outside[4];
  // The first address is in neither RAM nor the image. The second read begins inside RAM but would
  // end at 0x20010002, past the end at 0x20010000, and must be refused as a whole.
  EXPECT_FALSE(last.memory().readBytes(0x30000000, 4, outside));
  EXPECT_FALSE(last.memory().readBytes(0x2000FFFE, 4, outside));
}

// gdb answers over the program file alone, errors included.
TEST_P(ReferenceRigTest, StaticAnswers)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  const auto answers = rig::staticAnswers(elf, {"info line leaf", "info symbol leaf", "print no_such_thing"});
  // A failing command still has an entry, so all three must be present before at() is used.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers.at("info line leaf").startsWith("Line ")) << answers.at("info line leaf").toStdString();
  EXPECT_TRUE(answers.at("info symbol leaf").startsWith("leaf in section .text"))
      << answers.at("info symbol leaf").toStdString();
  EXPECT_TRUE(answers.at("print no_such_thing").startsWith("error: ")) << answers.at("print no_such_thing").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Variants, ReferenceRigTest, testing::ValuesIn(rig::variants()),
                         [](const testing::TestParamInfo<rig::Variant> &info) {
                           QString name = info.param.name;
                           // Test names may hold only letters, digits and underscores, so
                           // "o0-dwarf5" becomes "o0_dwarf5".
                           return name.replace('-', '_').toStdString();
                         });
