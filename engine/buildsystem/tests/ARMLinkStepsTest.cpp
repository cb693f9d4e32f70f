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

TEST(ARMLinkSteps, SegmentMemoryMap)
{
  const struct
  {
    const char *segments, *want;
  } rows[] = {
    {"FLASH RX 0x08000000 0x00010000;RAM RW 0x20000000 0x00005000",
     "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">"
     "<MemorySegment name=\"FLASH\" start=\"0x08000000\" size=\"0x00010000\" access=\"ReadOnly\"/>"
     "<MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x00005000\" access=\"ReadWrite\"/></Root>"},
    {"FLASH X 0x0 0x100", "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">"
                          "<MemorySegment name=\"FLASH\" start=\"0x0\" size=\"0x100\"/></Root>"},
    {"BAD RX 0x0;;SRAM  RWX   0x1  0x2;", "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">"
                                         "<MemorySegment name=\"SRAM\" start=\"0x1\" size=\"0x2\" "
                                         "access=\"ReadWrite\"/></Root>"},
    {"ONLY THREE PIECES", "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\"></Root>"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(ARMLinkSteps::segmentMemoryMap(row.segments).toStdString(), row.want) << row.segments;
  EXPECT_TRUE(ARMLinkSteps::segmentMemoryMap("").isNull());
  EXPECT_TRUE(ARMLinkSteps::segmentMemoryMap(";;").isNull());

  QTemporaryDir dir;
  const QString file = dir.filePath("app_MemoryMap.xml");
  EXPECT_FALSE(ARMLinkSteps::writeSegmentMemoryMap("", file));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(ARMLinkSteps::writeSegmentMemoryMap("RAM RW 0x0 0x10", dir.filePath("missing/x.xml")));
  ASSERT_TRUE(ARMLinkSteps::writeSegmentMemoryMap("RAM RW 0x20000000 0x1000", file));
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), ARMLinkSteps::segmentMemoryMap("RAM RW 0x20000000 0x1000").toUtf8());
  // The file is a memory map the tools read.
  QProcess xmllint;
  xmllint.start("xmllint", {"--noout", file});
  ASSERT_TRUE(xmllint.waitForFinished(30000));
  EXPECT_EQ(xmllint.exitCode(), 0);
}

TEST(ARMLinkSteps, SmallLibraryVariants)
{
  const QStringList in = {"/inst/lib/libvandro_light_v7m_t_le_eabi.a",
                          "/inst/lib/libvandro_light_v7m_t_le_eabi_small.a",
                          "/inst/../inst/lib/./vandro_light.a",
                          "/inst2/lib/libvandro_light.a",
                          "/other/libvandro_light.a",
                          "/inst/lib/libVANDRO_LIGHT.a",
                          "/inst/lib/libc.a"};
  const QStringList want = {"/inst/lib/libvandro_light_v7m_t_le_eabi_small.a",
                            "/inst/lib/libvandro_light_v7m_t_le_eabi_small.a",
                            "/inst/../inst/lib/./vandro_light_small.a",
                            "/inst2/lib/libvandro_light.a",
                            "/other/libvandro_light.a",
                            "/inst/lib/libVANDRO_LIGHT.a",
                            "/inst/lib/libc.a"};
  EXPECT_EQ(ARMLinkSteps::smallLibraryFiles(in, "/inst/").join('\n').toStdString(), want.join('\n').toStdString());
  EXPECT_EQ(ARMLinkSteps::smallLibraryFiles(in, QString()), in);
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

namespace {

// The link step against a recording builder standing in for linkgen and
// the linker.
struct LinkFixture : ::testing::Test
{
  QTemporaryDir dir;
  RecordingBuilder builder;
  QString memoryMap;
  bool unchanged = true;
  std::unique_ptr<ARMTestNode> node;
  std::unique_ptr<ARMNodeProperties> properties;

  ARMLinkSteps::LinkStep step(const Values &set)
  {
    Values all{{"arm_core_type", "Cortex-M3"}, {"gcc_entry_point", "reset_handler"}, {"build_quietly", "Yes"},
               {"link_include_standard_libraries", "No"}, {"keep_linker_script_file", "Yes"},
               {"linker_output_format", "None"}};
    for (auto it = set.begin(); it != set.end(); ++it)
      all.insert(it.key(), it.value());
    node = std::make_unique<ARMTestNode>(all);
    properties = std::make_unique<ARMNodeProperties>(node->node());
    ARMLinkSteps::LinkStep s;
    s.node = properties.get();
    s.builder = &builder;
    s.outputFile = "Debug/app.elf";
    s.outputPath = dir.path() + "/Debug/app.elf";
    s.inputs = {"Debug/a.o", "$(X)/b.o"};
    s.projectDirectory = dir.path();
    s.intermediateDirectory = dir.path() + "/obj";
    s.installationDirectory = "/inst";
    s.toolchainDirectory = "/tc";
    s.memoryMapFile = memoryMap;
    s.expandMacros = [](QString text) { return text.replace("$(X)", "/x"); };
    s.propertiesUnchanged = [this](const QStringList &, const QString &) { return unchanged; };
    s.writeSegmentMemoryMap = [](const QString &path) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write("<Root/>") > 0;
    };
    QDir().mkpath(s.intermediateDirectory);
    return s;
  }
  void touch(const QString &path, int secondsAgo)
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
  }
  QStringList programs() const
  {
    QStringList out;
    for (const auto &c : builder.commands)
      out << c.arguments.value(0);
    return out;
  }
};

TEST_F(LinkFixture, LinkgenRoadAndTheUpToDateRules)
{
  memoryMap = dir.filePath("map.xml");
  touch(memoryMap, 100);
  ARMLinkSteps::link(step({}));
  ASSERT_EQ(builder.commands.size(), 2u);
  const QString script = dir.path() + "/obj/app.ld";
  EXPECT_EQ(builder.commands[0].arguments,
            QStringList({"/inst/bin/linkgen", "-memory-map-file", memoryMap, "-check-segment-overflow", "-symbols",
                         "__STACKSIZE__=1024;__STACKSIZE_PROCESS__=0;__STACKSIZE_IRQ__=0;__STACKSIZE_FIQ__=0;"
                         "__STACKSIZE_SVC__=0;__STACKSIZE_ABT__=0;__STACKSIZE_UND__=0;__HEAPSIZE__=1024",
                         script}));
  EXPECT_EQ(builder.commands[0].outputFile, script);
  EXPECT_EQ(builder.commands[1].arguments,
            QStringList({"/tc/ld", "-X", "-ereset_handler", "--omagic", "--fatal-warnings", "-EL", "-T" + script, "-o", "Debug/app.elf",
                         "--start-group", "Debug/a.o", "/x/b.o", "--end-group"}));
  EXPECT_EQ(builder.commands[1].outputFile, dir.path() + "/Debug/app.elf");

  // The script now exists and is newer than the memory map: nothing to do.
  touch(script, 10);
  builder.commands.clear();
  ARMLinkSteps::link(step({}));
  EXPECT_EQ(programs(), QStringList({"/tc/ld"}));
  for (int flags : {0x1, 0x2}) {
    builder.commands.clear();
    ARMLinkSteps::LinkStep s = step({});
    s.buildFlags = flags;
    ARMLinkSteps::link(s);
    EXPECT_EQ(programs(), QStringList({"/inst/bin/linkgen", "/tc/ld"})) << flags;
  }
  unchanged = false; // the heap size changed
  builder.commands.clear();
  ARMLinkSteps::link(step({}));
  EXPECT_EQ(programs(), QStringList({"/inst/bin/linkgen", "/tc/ld"}));
  unchanged = true;
  // The memory map edited after the script.
  touch(memoryMap, 0);
  builder.commands.clear();
  ARMLinkSteps::link(step({}));
  EXPECT_EQ(programs(), QStringList({"/inst/bin/linkgen", "/tc/ld"}));
}

TEST_F(LinkFixture, WithoutAMemoryMapATemporaryOneIsWrittenAndRemoved)
{
  ARMLinkSteps::link(step({{"linker_section_placement_macros", "A=1"}}));
  ASSERT_EQ(programs(), QStringList({"/inst/bin/linkgen", "rm", "/tc/ld"}));
  const QString temporary = dir.path() + "/obj/app_MemoryMap.xml";
  EXPECT_EQ(builder.commands[0].arguments[2], temporary);
  EXPECT_TRUE(builder.commands[0].arguments.contains("-section-placment-macros"));
  EXPECT_EQ(builder.commands[1].arguments, QStringList({"rm", temporary}));
}

TEST_F(LinkFixture, FailureMessages)
{
  {
    ARMLinkSteps::LinkStep s = step({});
    s.writeSegmentMemoryMap = [](const QString &) { return false; };
    ARMLinkSteps::link(s);
  }
  EXPECT_EQ(builder.errors, QStringList({"no linker script or memory map file specified"}));
  builder.errors.clear();
  memoryMap = dir.filePath("gone.xml");
  ARMLinkSteps::link(step({}));
  EXPECT_EQ(builder.errors, QStringList({"memory map file does not exist: " + memoryMap}));
  builder.errors.clear();
  memoryMap = dir.filePath("map.xml");
  touch(memoryMap, 5);
  {
    ARMLinkSteps::LinkStep s = step({});
    s.sectionPlacementFile = dir.filePath("placement.xml");
    ARMLinkSteps::link(s);
  }
  EXPECT_EQ(builder.errors, QStringList({"section placement file does not exist: " + dir.filePath("placement.xml")}));
  builder.errors.clear();
  {
    ARMLinkSteps::LinkStep s = step({{"link_include_standard_libraries", "Yes"}, {"arm_link_debugio_type", "DCC"}});
    s.ownLinkerScript = dir.filePath("own.ld");
    ARMLinkSteps::link(s);
  }
  EXPECT_EQ(builder.errors, QStringList({"DebugIO error, core doesn't have a DCC"}));
  builder.errors.clear();
  {
    ARMLinkSteps::LinkStep s = step({{"linker_additional_options_from_file", "/none.txt"}});
    s.ownLinkerScript = dir.filePath("own.ld");
    ARMLinkSteps::link(s);
  }
  EXPECT_EQ(builder.errors, QStringList({"Cannot load options file: /none.txt"}));
  EXPECT_TRUE(builder.commands.empty()) << "no command after an error";
}

TEST_F(LinkFixture, OwnScriptLibrariesAndTheCommandsAfterTheLink)
{
  ARMLinkSteps::LinkStep s = step({{"link_include_standard_libraries", "Yes"},
                                   {"link_standard_libraries_directory", "$(X)/lib"},
                                   {"arm_linker_gap_fill", "0xff"},
                                   {"arm_linker_indirect_file", "Yes"},
                                   {"gcc_strip_symbols", "Yes"},
                                   {"linker_output_format", "hex"},
                                   {"arm_linker_additional_output_file_gap_fill", "0x100"},
                                   {"linker_keep_symbols", "_vectors;;keep_me"}});
  s.ownLinkerScript = dir.filePath("own.ld");
  s.printfVariant = "int_nwp";
  s.runLinkPatchCommand = [this] { builder.runCommand("/p", {"patch-it"}, QString()); };
  s.scanfVariant = "int";
  s.expandMacros = [](QString text) { return text.replace("$(X)", "/x").replace("$(LibExt)", "_v7m_t_le_eabi"); };
  ARMLinkSteps::link(s);
  ASSERT_TRUE(builder.errors.isEmpty()) << builder.errors.join(';').toStdString();
  ASSERT_EQ(programs(), QStringList({"/tc/ld", "/tc/objcopy", "patch-it", "/tc/strip", "/tc/objcopy"}));
  QStringList ld = builder.commands[0].arguments;
  EXPECT_TRUE(ld.contains("-T" + dir.filePath("own.ld")));
  EXPECT_TRUE(ld.contains("-defsym=__vfprintf=__vfprintf_int_nwp"));
  EXPECT_TRUE(ld.contains("-defsym=__vfscanf=__vfscanf_int"));
  EXPECT_EQ(ld.mid(ld.indexOf("-u_vectors"), 2), QStringList({"-u_vectors", "-ukeep_me"}));
  EXPECT_EQ(ld.last(), "@" + dir.path() + "/obj/app.ind");
  QFile ind(dir.path() + "/obj/app.ind");
  ASSERT_TRUE(ind.open(QIODevice::ReadOnly));
  EXPECT_EQ(ind.readAll(), QByteArray("\"--start-group\"\n\"Debug/a.o\"\n\"/x/b.o\"\n\"/x/lib/libcm_v7m_t_le_eabi.a\"\n"
                                      "\"/x/lib/libdebugio_mempoll_v7m_t_le_eabi.a\"\n\"/x/lib/libm_v7m_t_le_eabi.a\"\n"
                                      "\"/x/lib/libc_v7m_t_le_eabi.a\"\n\"/x/lib/libcpp_v7m_t_le_eabi.a\"\n"
                                      "\"/x/lib/libdebugio_v7m_t_le_eabi.a\"\n\"/x/lib/libvfprintf_v7m_t_le_eabi.o\"\n"
                                      "\"/x/lib/libvfscanf_v7m_t_le_eabi.o\"\n\"--end-group\"\n"));
  EXPECT_EQ(builder.commands[1].arguments, QStringList({"/tc/objcopy", "Debug/app.elf", "--gap-fill", "0xff"}));
  EXPECT_EQ(builder.commands[4].arguments,
            QStringList({"/tc/objcopy", "Debug/app.elf", dir.path() + "/Debug/app.hex", "-Oihex"}));
  EXPECT_EQ(builder.commands[4].outputFile, dir.path() + "/Debug/app.hex");
}

} // namespace

namespace {

QString exec(QStringList args, const QString &directory)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(args.takeFirst(), args);
  p.waitForFinished(60000);
  return QString::number(p.exitCode()) + ":" + QString::fromUtf8(p.readAll());
}

// The recorded link commands run with the installation's ld, objcopy and
// strip on objects of the driver, in a directory with blanks and quotes.
TEST(ARMLinkStepsReal, LinkGapFillStripAndHexOutput)
{
  QTemporaryDir tmp;
  const QString project = tmp.filePath("link \"pro\" ject");
  QDir().mkpath(project + "/Debug");
  QDir().mkpath(project + "/obj");
  QFile c(project + "/main.c");
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("int counter = 7;\nvoid reset_handler(void) { for (;;) counter++; }\n");
  c.close();
  QFile d(project + "/data.c");
  ASSERT_TRUE(d.open(QIODevice::WriteOnly));
  d.write("__attribute__((section(\".late\"))) const int late = 5;\n");
  d.close();
  QFile ld(project + "/app.ld");
  ASSERT_TRUE(ld.open(QIODevice::WriteOnly));
  ld.write("MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 64K RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K }\n"
           "SECTIONS { .text : { KEEP(*(.text*)) } > FLASH\n .late 0x100 : { *(.late) } > FLASH\n"
           " .data : { *(.data) } > RAM AT > FLASH }\n");
  ld.close();
  for (const char *o : {"main", "data"})
    ASSERT_EQ(exec({"arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-g", "-c", QString(o) + ".c", "-o",
                    QString("obj/") + o + ".o"},
                   project),
              "0:");
  const QString toolchain = MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin";
  for (bool strip : {false, true}) {
    RecordingBuilder builder;
    ARMTestNode node({{"arm_core_type", "Cortex-M3"}, {"gcc_entry_point", "reset_handler"}, {"build_quietly", "Yes"},
                      {"link_include_standard_libraries", "No"}, {"arm_linker_gap_fill", "0xa5"},
                      {"linker_output_format", "hex"}, {"arm_linker_indirect_file", strip ? "Yes" : "No"},
                      {"gcc_strip_symbols", strip ? "Yes" : "No"}, {"linker_keep_symbols", "reset_handler"}});
    ARMNodeProperties properties = node.node();
    ARMLinkSteps::LinkStep step;
    step.node = &properties;
    step.builder = &builder;
    step.outputFile = "Debug/app.elf";
    step.outputPath = project + "/Debug/app.elf";
    step.inputs = {"obj/main.o", "obj/data.o"};
    step.projectDirectory = project;
    step.intermediateDirectory = project + "/obj";
    step.toolchainDirectory = toolchain;
    step.ownLinkerScript = project + "/app.ld";
    ARMLinkSteps::link(step);
    ASSERT_TRUE(builder.errors.isEmpty());
    for (const auto &command : builder.commands)
      EXPECT_TRUE(exec(command.arguments, command.workingDirectory).startsWith("0:"))
        << command.arguments.join(' ').toStdString() << exec(command.arguments, command.workingDirectory).toStdString();
    const QString header = exec({"arm-none-eabi-readelf", "-h", "-s", "Debug/app.elf"}, project);
    EXPECT_TRUE(header.contains("Entry point address:               0x1")) << header.toStdString();
    EXPECT_EQ(header.contains("reset_handler"), !strip) << header.toStdString();
    // The hex file is what objcopy makes of the linked file.
    ASSERT_TRUE(exec({toolchain + "/objcopy", "Debug/app.elf", "ref.hex", "-Oihex"}, project).startsWith("0:"));
    EXPECT_EQ(exec({"cmp", "Debug/app.hex", "ref.hex"}, project), "0:");
    // The link step filled the gap between .text and .late with 0xa5.
    ASSERT_TRUE(exec({toolchain + "/objcopy", "-O", "binary", "-j", ".text", "-j", ".late",
                      "Debug/app.elf", "flash.bin"},
                     project)
                  .startsWith("0:"));
    QFile bin(project + "/flash.bin");
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray flash = bin.readAll();
    ASSERT_GT(flash.size(), 0x100);
    EXPECT_EQ(quint8(flash.at(0xfc)), 0xa5);
  }
}

} // namespace
