#include "ARMLinkSteps.h"
#include "ARMTestNode.h"
#include "RecordingBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Values = QMap<QString, QString>;

TEST(ARMLinkSteps, LinkgenSymbols)
{
  EXPECT_EQ(ARMLinkSteps::linkgenSymbols(ARMTestNode({{"arm_core_type", "Cortex-M3"}}).node()),
            "__STACKSIZE__=1024;__STACKSIZE_PROCESS__=0;__STACKSIZE_IRQ__=0;__STACKSIZE_FIQ__=0;__STACKSIZE_SVC__=0;"
            "__STACKSIZE_ABT__=0;__STACKSIZE_UND__=0;__HEAPSIZE__=1024");
  // Mode stacks of an M-profile project stay zero whatever they say.
  EXPECT_EQ(ARMLinkSteps::linkgenSymbols(ARMTestNode({{"arm_architecture", "v7EM"},
                                                      {"arm_linker_irq_stack_size", "512"},
                                                      {"arm_linker_process_stack_size", "128"}})
                                           .node()),
            "__STACKSIZE__=1024;__STACKSIZE_PROCESS__=128;__STACKSIZE_IRQ__=0;__STACKSIZE_FIQ__=0;"
            "__STACKSIZE_SVC__=0;__STACKSIZE_ABT__=0;__STACKSIZE_UND__=0;__HEAPSIZE__=1024");
  EXPECT_EQ(ARMLinkSteps::linkgenSymbols(ARMTestNode({{"arm_core_type", "ARM926EJ-S"},
                                                      {"arm_linker_stack_size", ""},
                                                      {"arm_linker_svc_stack_size", "64"},
                                                      {"arm_linker_heap_size", ""}})
                                           .node()),
            "__STACKSIZE__=0;__STACKSIZE_IRQ__=256;__STACKSIZE_FIQ__=256;__STACKSIZE_SVC__=64;__STACKSIZE_ABT__=0;"
            "__STACKSIZE_UND__=0;__HEAPSIZE__=0");
}

TEST(ARMLinkSteps, LinkgenCommand)
{
  ARMLinkSteps::ScriptInputs in{"/inst", "/p/map.xml", "", "/p/o/app.ld"};
  QStringList args = ARMLinkSteps::linkgenCommand(ARMTestNode({{"arm_core_type", "Cortex-M3"}}).node(), in);
  EXPECT_EQ(args, QStringList({"/inst/bin/linkgen", "-memory-map-file", "/p/map.xml", "-check-segment-overflow",
                               "-symbols",
                               "__STACKSIZE__=1024;__STACKSIZE_PROCESS__=0;__STACKSIZE_IRQ__=0;__STACKSIZE_FIQ__=0;"
                               "__STACKSIZE_SVC__=0;__STACKSIZE_ABT__=0;__STACKSIZE_UND__=0;__HEAPSIZE__=1024",
                               "/p/o/app.ld"}));
  in.sectionPlacementFile = "/p/place $x.xml";
  args = ARMLinkSteps::linkgenCommand(ARMTestNode({{"arm_library_check_memory_segment_overflow", "No"},
                                                   {"linker_memory_map_macros", "A=1;B=$(X)"},
                                                   {"linker_section_placement_macros", "FLASH=0x0"},
                                                   {"arm_linker_script_generator_default_fill_pattern", "0xFF"}})
                                        .node(),
                                      in);
  EXPECT_EQ(args.mid(0, 5),
            QStringList({"/inst/bin/linkgen", "-memory-map-file", "/p/map.xml", "-section-placement-file",
                         "/p/place $x.xml"}));
  EXPECT_FALSE(args.contains("-check-segment-overflow"));
  EXPECT_EQ(args.mid(7), QStringList({"-memory-map-macros", "A=1;B=$(X)", "-section-placment-macros", "FLASH=0x0",
                                      "-default-fill-pattern", "0xFF", "/p/o/app.ld"}));
}

TEST(ARMLinkSteps, ScriptUpToDateRules)
{
  ARMLinkSteps::ScriptState fresh;
  fresh.scriptExists = true;
  fresh.memoryMapOlder = true;
  fresh.propertiesUnchanged = true;
  EXPECT_TRUE(ARMLinkSteps::scriptUpToDate(fresh));
  EXPECT_FALSE(ARMLinkSteps::scriptNeedsGenerating(fresh)) << "nothing changed";
  auto with = [&](auto change) {
    ARMLinkSteps::ScriptState s = fresh;
    change(s);
    return ARMLinkSteps::scriptNeedsGenerating(s);
  };
  EXPECT_TRUE(with([](auto &s) { s.buildFlags = 0x1; })) << "rebuild";
  EXPECT_TRUE(with([](auto &s) { s.buildFlags = 0x2; })) << "force";
  EXPECT_FALSE(with([](auto &s) { s.buildFlags = 0x200; }));
  EXPECT_TRUE(with([](auto &s) { s.propertiesUnchanged = false; })) << "heap size changed";
  EXPECT_TRUE(with([](auto &s) { s.memoryMapOlder = false; })) << "no memory map: a new temporary one";
  EXPECT_TRUE(with([](auto &s) { s.scriptExists = false; }));
  EXPECT_TRUE(with([](auto &s) { s.hasSectionPlacement = true; }));
  EXPECT_FALSE(with([](auto &s) {
    s.hasSectionPlacement = true;
    s.sectionPlacementOlder = true;
    s.placementPropertiesUnchanged = true;
  }));
  EXPECT_TRUE(ARMLinkSteps::scriptProperties().contains("arm_linker_heap_size"));
  EXPECT_FALSE(ARMLinkSteps::scriptProperties().contains("arm_linker_variant"));
  EXPECT_EQ(ARMLinkSteps::scriptProperties().size(), 11);
}

TEST(ARMLinkSteps, DebugIOVariants)
{
  struct Case
  {
    Values set;
    const char *variant;
    bool ok;
  } cases[] = {
    {{{"arm_core_type", "Cortex-M3"}}, "mempoll", true},
    {{{"arm_architecture", "v7A"}}, "dcc", true},
    {{{"arm_architecture", "v4T"}}, "dcc", true},
    {{{"arm_architecture", "v6T2"}}, "bkpt", true},
    {{{"arm_architecture", "none"}}, "bkpt", true},
    {{{"arm_link_debugio_type", "Breakpoint"}, {"arm_core_type", "Cortex-M0"}}, "bkpt", true},
    {{{"arm_link_debugio_type", "DCC"}, {"arm_core_type", "ARM926EJ-S"}}, "dcc", true},
    {{{"arm_link_debugio_type", "DCC"}}, "dcc", true},
    {{{"arm_link_debugio_type", "DCC"}, {"arm_core_type", "Cortex-M4"}}, "", false},
    {{{"arm_link_debugio_type", "DCC"}, {"arm_core_type", "XScale"}}, "", false},
    {{{"arm_link_debugio_type", "Memory Poll"}}, "mempoll", true},
    {{{"arm_link_debugio_type", "Semihosting"}}, "", true},
  };
  for (const Case &c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(ARMLinkSteps::debugIOVariant(ARMTestNode(c.set).node(), &ok), c.variant);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(ARMLinkSteps, GapFill)
{
  EXPECT_EQ(ARMLinkSteps::gapFill("0xff"), "0xff");
  EXPECT_EQ(ARMLinkSteps::gapFill("0xFF"), "0xff");
  EXPECT_EQ(ARMLinkSteps::gapFill("0x100"), "");
  EXPECT_EQ(ARMLinkSteps::gapFill("0x00"), "");
  EXPECT_EQ(ARMLinkSteps::gapFill("10"), "0x0a");
  EXPECT_EQ(ARMLinkSteps::gapFill("017"), "0x0f");
  EXPECT_EQ(ARMLinkSteps::gapFill("0x1A5"), "0xa5");
  EXPECT_EQ(ARMLinkSteps::gapFill(""), "");
  EXPECT_EQ(ARMLinkSteps::gapFill("fill"), "");
}

TEST(ARMLinkSteps, IndirectFilesEscapeBackslashesAndQuotes)
{
  EXPECT_EQ(ARMLinkSteps::indirectFileText({"a.o", "dir\\b.o", "say \"hi\".o"}),
            QByteArray("\"a.o\"\n\"dir\\\\b.o\"\n\"say \\\"hi\\\".o\"\n"));
  EXPECT_EQ(ARMLinkSteps::indirectFileName("/p/THUMB Debug/app.elf", "/p/i"), "/p/i/app.ind");
  RecordingBuilder builder;
  EXPECT_FALSE(ARMLinkSteps::writeIndirectFile("/no/such dir/x.ind", {"a.o"}, &builder));
  EXPECT_EQ(builder.errors, QStringList({"Cannot open file: /no/such dir/x.ind"}));
}

QString run(const QStringList &command, const QString &directory)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args = command;
  p.start(args.takeFirst(), args);
  p.waitForFinished(60000);
  return p.exitCode() == 0 ? QString::fromUtf8(p.readAll()) : "failed: " + QString::fromUtf8(p.readAll());
}

// The archiver reads the indirect file as written: names with blanks,
// quotes, backslashes, ";" and "$" arrive whole.
TEST(ARMLinkSteps, ArchiveWithTheRealArchiver)
{
  QTemporaryDir dir;
  const QString project = dir.filePath("pro ject \"q\"");
  QDir().mkpath(project + "/obj");
  const QStringList names = {"obj/plain.o", "obj/with blank.o", "obj/quote\"d.o", "obj/semi;colon$x.o",
                             "obj/back\\slash.o"};
  for (const QString &name : names) {
    QFile source(project + "/x.s");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("\t.text\n\t.globl f\nf:\n\tbx lr\n");
    source.close();
    ASSERT_EQ(run({"arm-none-eabi-as", "x.s", "-o", name}, project), "") << name.toStdString();
  }
  for (bool indirect : {false, true}) {
    RecordingBuilder builder;
    ARMTestNode node({{"arm_archiver_indirect_file", indirect ? "Yes" : "No"}});
    ARMNodeProperties properties = node.node();
    ARMLinkSteps::ArchiveStep step;
    step.node = &properties;
    step.builder = &builder;
    step.outputFile = "lib/libx.a";
    step.outputPath = project + "/lib/libx.a";
    step.inputs = names;
    step.projectDirectory = project;
    step.intermediateDirectory = project + "/obj";
    step.toolchainDirectory = MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin";
    QDir().mkpath(project + "/lib");
    QFile stale(step.outputPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not an archive");
    stale.close();
    ARMLinkSteps::archive(step);
    ASSERT_EQ(builder.commands.size(), 1u);
    QStringList args = builder.commands[0].arguments;
    EXPECT_EQ(args.mid(1, 2), QStringList({"-rcs", "lib/libx.a"}));
    if (indirect)
      EXPECT_EQ(args.mid(3), QStringList({"@" + project + "/obj/libx.ind"}));
    else
      EXPECT_EQ(args.mid(3), names);
    EXPECT_FALSE(QFile::exists(step.outputPath)) << "the old archive is removed first";
    EXPECT_EQ(run(args, project), "");
    QString listing = run({"arm-none-eabi-ar", "t", "lib/libx.a"}, project);
    EXPECT_EQ(listing, "plain.o\nwith blank.o\nquote\"d.o\nsemi;colon$x.o\nback\\slash.o\n") << indirect;
  }
}

} // namespace
