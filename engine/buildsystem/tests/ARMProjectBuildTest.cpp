#include "ARMProjectSystem.h"
#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "GCCDiagnosticParser.h"
#include "ProjectElement.h"
#include "TolmBuilder.h"
#include "TolmIdler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QString run(QStringList args)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(args.takeFirst(), args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAll());
}

// A C, C++ and assembly project with its own linker script, built through
// the project system's node build with the installation's tool chain.
TEST(ARMProjectBuild, CortexM4ProjectBuildsThroughTheNodeBuild)
{
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("arm \"solution\" dir");
  writeFile(dir + "/app/main.c", "extern int twice(int);\nint counter;\n"
                                 "void reset_handler(void) { for (;;) counter = twice(counter) + 1; }\n");
  writeFile(dir + "/app/util.cpp", "extern \"C\" int twice(int x) { return 2 * x; }\n");
  writeFile(dir + "/app/vectors.s", "\t.syntax unified\n\t.section .vectors,\"ax\"\n\t.word 0x20004000\n"
                                    "\t.word reset_handler\n");
  writeFile(dir + "/app/app.ld",
            "MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 64K RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K }\n"
            "SECTIONS { .vectors : { KEEP(*(.vectors)) } > FLASH .text : { *(.text*) } > FLASH\n"
            " .bss : { *(.bss*) *(COMMON) } > RAM }\n");

  ARMProjectSystem ps(QString(), {QString()}, false);
  auto *root = new ProjectElement("solution");
  ProjectSystem::setName(root, "Fixture");
  root->setPath(Path(dir + "/fixture.kqp"));
  ps.setSolution(root);
  ps.newConfiguration(root, "Debug");
  auto *app = new ProjectElement("project");
  ProjectSystem::setName(app, "app");
  ProjectSystem::appendChild(root, app);
  auto set = [&ps](ProjectElement *node, const char *name, const QString &value) {
    ps.setLocalValue(node, name, "Common", value);
  };
  set(app, "project_directory", "app");
  set(app, "project_type", "Executable");
  set(app, "arm_core_type", "Cortex-M4");
  set(app, "arm_fpu_type", "FPv4-SP-D16");
  set(app, "arm_fp_abi", "Hard");
  set(app, "build_toolchain_directory", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  set(app, "link_include_standard_libraries", "No");
  set(app, "build_quietly", "Yes");
  set(app, "linker_output_format", "hex");
  for (const char *name : {"main.c", "util.cpp", "vectors.s", "app.ld"}) {
    auto *f = new ProjectElement("file");
    ProjectSystem::appendChild(app, f);
    f->setFileName(name);
  }
  ps.reindex();

  TolmBuilder builder(1, new GCCDiagnosticParser);
  builder.buildFlags = 0x800;
  Builder *jobSlots[1] = {&builder};
  TolmIdler idler;
  BuildLogEventQueue::global().discard();
  ps.build(root, "Debug", 1, jobSlots, &idler, 0x800, true, false);
  QStringList log;
  while (BuildLogEvent *e = BuildLogEventQueue::global().take())
    log << QString::number(e->type) + " " + e->text;
  BuildLogEventQueue::global().discard();
  const std::string text = log.join('\n').toStdString();
  EXPECT_FALSE(ps.buildFailed) << text;
  const QString elf = ps.outputFileName(app, "Debug", true);
  ASSERT_TRUE(QFile::exists(elf)) << elf.toStdString() << "\n" << text;
  const QString header = run({"arm-none-eabi-readelf", "-h", "-A", "-s", elf});
  EXPECT_TRUE(header.contains("Tag_CPU_arch: v7E-M")) << header.toStdString();
  EXPECT_TRUE(header.contains("Tag_FP_arch: VFPv4-D16")) << header.toStdString();
  EXPECT_TRUE(header.contains("hard-float ABI")) << header.toStdString();
  EXPECT_TRUE(header.contains("Tag_ABI_VFP_args: VFP registers")) << header.toStdString();
  EXPECT_TRUE(header.contains(" twice")) << header.toStdString();
  const QString hex = QFileInfo(elf).path() + "/" + QFileInfo(elf).completeBaseName() + ".hex";
  EXPECT_TRUE(QFile::exists(hex)) << text;

  // Kept listings and preprocessor output are outputs of their file: listed
  // with it and removed by a clean.
  set(app, "arm_keep_assembly", "Yes");
  set(app, "arm_keep_preprocessor_output", "Yes");
  ProjectElement *mainC = ps.findNode(app, "main.c");
  ASSERT_NE(mainC, nullptr);
  ps.build(root, "Debug", 1, jobSlots, &idler, 0x802, true, false);
  BuildLogEventQueue::global().discard();
  EXPECT_FALSE(ps.buildFailed);
  QStringList outputs;
  ps.outputFileNames(mainC, "Debug", outputs);
  ASSERT_EQ(outputs.size(), 3) << outputs.join('\n').toStdString();
  EXPECT_TRUE(outputs[0].endsWith("/main.o"));
  EXPECT_TRUE(outputs[1].endsWith("/main.asm"));
  EXPECT_TRUE(outputs[2].endsWith("/main_PP.c"));
  for (const QString &file : outputs)
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  QStringList linked;
  ps.outputFileNames(app, "Debug", linked);
  EXPECT_EQ(linked.value(0), elf);
  EXPECT_TRUE(linked.contains(hex)) << linked.join('\n').toStdString();
  ps.build(root, "Debug", 1, jobSlots, &idler, 0x7, true, false);
  BuildLogEventQueue::global().discard();
  for (const QString &file : outputs + linked)
    EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

} // namespace
