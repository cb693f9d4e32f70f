#include "ARMProjectSystem.h"

#include "ARMCoreModel.h"
#include "ARMProperties.h"
#include "MacroPropertyClass.h"
#include "ProjectElement.h"
#include "PropertyClass.h"
#include "RecordingBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ARMProjectSystem, ConstructionRegistersTheARMProperties)
{
  ARMProjectSystem system(QString(), {QString("hex")}, false);
  EXPECT_EQ(system.executableFileExtension(), ".elf");
  EXPECT_EQ(system.platform(), "ARM");
  // Every ARM class is registered; the shared stack name is the main stack.
  for (PropertyClass *p : system.armProperties().classes())
    if (p != system.armProperties().userStackSize())
      EXPECT_EQ(system.propertyClass(p->name()), p) << p->name().toStdString();
  EXPECT_EQ(system.propertyClass("arm_linker_stack_size"), system.armProperties().mainStackSize());
  // The inherited defaults the ARM system changes.
  EXPECT_EQ(system.propertyClass("gcc_entry_point")->defaultValue(), "reset_handler");
  if (PropertyClass *keep = system.propertyClass("linker_keep_symbols"))
    EXPECT_EQ(keep->defaultValue(), "_vectors");
  QStringList macros;
  for (PropertyClass *m : system.armProperties().macroClasses())
    macros << m->name();
  EXPECT_EQ(macros,
            QStringList({"$(GCCTarget)", "$(LibExt)", "$(CoreType)", "$(Arch)", "$(Endian)", "$(FPU)", "$(FPU2)",
                         "$(FPU3)"}));
  ProjectSystem::MacroMap noNode = system.macros(nullptr, "Debug");
  EXPECT_EQ(noNode.value("GCCTarget"), "arm-none-eabi");
  EXPECT_FALSE(noNode.contains("LibExt"));
}

TEST(ARMProjectSystem, ExternalGcc)
{
  ARMProjectSystem system(QString(), {QString()}, true);
  EXPECT_TRUE(system.useExternalGcc());
  EXPECT_EQ(system.executableFileExtension(), ".axf");
  EXPECT_EQ(system.propertyClass("build_toolchain_directory")->defaultValue(), "$(ARMGCCDIR)");
}

QStringList names(const PropertyClassList &list)
{
  QStringList out;
  for (PropertyClass *p : list)
    out << p->name();
  return out;
}

// A file node of that name under the parent.
ProjectElement *addFile(ProjectElement *parent, const QString &name)
{
  auto *file = new ProjectElement("file");
  ProjectSystem::appendChild(parent, file);
  file->setFileName(name);
  return file;
}

// A solution with one executable project "app" and its "Debug"
// configuration; answers the project.
ProjectElement *executableProject(ARMProjectSystem &ps)
{
  auto *root = new ProjectElement("solution");
  ProjectSystem::setName(root, "S");
  ps.setSolution(root);
  ps.newConfiguration(root, "Debug");
  auto *app = new ProjectElement("project");
  ProjectSystem::setName(app, "app");
  ProjectSystem::appendChild(root, app);
  ps.setLocalValue(app, "project_type", "Common", "Executable");
  return app;
}

TEST(ARMProjectSystem, NodesShowTheClassesOfTheirCore)
{
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectElement *app = executableProject(ps);
  ps.setLocalValue(app, "arm_core_type", "Common", "Cortex-M0+");
  ps.setLocalValue(app, "arm_architecture", "Common", "v7A");
  auto *file = addFile(app, "main.c");
  ps.reindex();
  EXPECT_EQ(ps.coreType(file, "Debug"), ARMCoreModel::CortexM0plus);
  EXPECT_EQ(ps.architecture(file, "Debug"), 5);
  PropertyClassList compiler;
  ps.compilerPropertyClasses(file, "Debug", compiler);
  QStringList c = names(compiler);
  EXPECT_TRUE(c.contains("arm_cm0_has_small_multiplier"));
  EXPECT_FALSE(c.contains("arm_fpu_type"));
  EXPECT_FALSE(c.contains("arm_instruction_set"));
  EXPECT_EQ(c.count("arm_core_type"), 1);
  PropertyClassList linker;
  ps.linkerPropertyClasses(app, "Debug", linker);
  EXPECT_TRUE(linker.contains(ps.armProperties().mainStackSize()));
  EXPECT_FALSE(names(linker).contains("arm_linker_irq_stack_size"));
  ps.setLocalValue(app, "arm_core_type", "Common", "None");
  PropertyClassList classic;
  ps.linkerPropertyClasses(app, "Debug", classic);
  EXPECT_TRUE(classic.contains(ps.armProperties().userStackSize()));
  ProjectSystem::MacroMap macros = ps.macros(file, "Debug");
  EXPECT_EQ(macros.value("LibExt"), "_v7a_a_le_eabi");
  EXPECT_EQ(macros.value("Arch"), "v7a");
}

// The ARM build macros of each node come from that node's own values, in
// and out of a build, whatever node asked before it.
TEST(ARMProjectSystem, BuildMacrosFollowEachNodesOwnValues)
{
  QTemporaryDir tmp;
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectElement *app = executableProject(ps);
  ps.solution()->setPath(Path(tmp.filePath("s.kqp")));
  ps.setLocalValue(app, "arm_core_type", "Common", "Cortex-M4");
  ps.setLocalValue(app, "arm_fpu_type", "Common", "FPv4-SP-D16");
  ps.setLocalValue(app, "arm_fp_abi", "Common", "Hard");
  ps.setLocalValue(app, "build_object_file_name", "Common", "$(IntDir)/$(InputName)_$(FPU)$(LibExt)$(OBJ)");
  auto *folder = new ProjectElement("folder");
  ProjectSystem::setName(folder, "src");
  ProjectSystem::appendChild(app, folder);
  QList<ProjectElement *> files;
  for (const char *name : {"a.c", "b.c", "c.c", "d.c"}) {
    auto *f = new ProjectElement("file");
    ProjectSystem::appendChild(folder, f);
    f->setFileName(name);
    files << f;
    QFile source(tmp.filePath(name));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("int x;\n");
  }
  ps.setLocalValue(files[1], "arm_fpu_type", "Common", "FPv5-D16");
  ps.setLocalValue(files[3], "arm_fp_abi", "Common", "Soft");
  ps.reindex();
  const QStringList expected = {"a_fpv4-sp-d16_v7em_fpv4_sp_d16_hard_t_le_eabi",
                                "b_fpv5-d16_v7em_fpv5_d16_hard_t_le_eabi",
                                "c_fpv4-sp-d16_v7em_fpv4_sp_d16_hard_t_le_eabi", "d_fpv4-sp-d16_v7em_t_le_eabi"};
  for (int i : {0, 1, 2, 3, 2, 0, 3, 1})
    EXPECT_EQ(QFileInfo(ps.outputFileName(files[i], "Debug", false)).completeBaseName(), expected[i]) << i;
  // A value changed between two asks is seen by the next.
  ps.setLocalValue(app, "arm_fpu_type", "Common", "FPv5-SP-D16");
  EXPECT_EQ(ps.macros(files[2], "Debug").value("FPU"), "fpv5-sp-d16");
  ps.setLocalValue(app, "arm_fpu_type", "Common", "FPv4-SP-D16");

  // A build on two slots names every object by its own macros.
  RecordingBuilder first, second;
  first.runsEveryCommand = second.runsEveryCommand = true; // nothing really runs
  Builder *jobSlots[2] = {&first, &second};
  const int result = ps.build(ps.solution(), "Debug", 2, jobSlots, nullptr, 0, true, false);
  EXPECT_FALSE(ps.buildFailed) << result;
  QStringList objects;
  for (const RecordingBuilder *b : {&first, &second})
    for (const RecordingBuilder::Command &c : b->commands)
      if (c.outputFile.endsWith(".o"))
        objects << QFileInfo(c.outputFile).completeBaseName();
  objects.sort();
  objects.removeDuplicates();
  QStringList shown = first.errors + second.errors;
  for (const RecordingBuilder *b : {&first, &second})
    for (const RecordingBuilder::Command &c : b->commands)
      shown << c.arguments.join(' ') + " -> " + c.outputFile;
  EXPECT_EQ(objects, expected) << shown.join('\n').toStdString();
}

// The single-file commands and the outside tool chain's target options
// of a real node: its file name, project directory and properties.
TEST(ARMProjectSystem, SourceCommandsAndTargetOptionsOfANode)
{
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectElement *app = executableProject(ps);
  ps.setLocalValue(app, "project_directory", "Common", "/work dir/app");
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString intermediate = scratch.path() + "/obj \"x\"";
  ps.setLocalValue(app, "build_intermediate_directory", "Common", intermediate);
  ps.setLocalValue(app, "build_toolchain_directory", "Common", "/tc");
  ps.setLocalValue(app, "arm_core_type", "Common", "Cortex-M3");
  ps.setLocalValue(app, "arm_compiler_variant", "Common", "gcc");
  auto *file = addFile(app, "src/a.b.c");
  ps.reindex();
  const QString dir = ps.projectDirectory(file);
  RecordingBuilder builder;
  // Reached through the project system's own operations, as the tools and
  // the source index reach them.
  ProjectSystem &base = ps;
  const QString pp = base.preprocessCommand(file, "Debug", &builder);
  EXPECT_EQ(pp, intermediate + "/a.b_PP.b.c");
  base.syntaxCheckCommand(file, "Debug", &builder);
  base.analyzeCommand(file, "Debug", &builder);
  ASSERT_EQ(builder.commands.size(), 3u);
  EXPECT_EQ(builder.groups, QStringList({"begin Preprocessing a.b.c", "end", "begin Checking Syntax a.b.c", "end",
                                         "begin Analyzing a.b.c", "end"}));
  for (const RecordingBuilder::Command &c : builder.commands) {
    EXPECT_EQ(c.workingDirectory, dir);
    EXPECT_EQ(c.arguments.mid(c.arguments.indexOf(dir + "/src/a.b.c")).first(), dir + "/src/a.b.c");
  }
  EXPECT_EQ(builder.commands[0].arguments.first(), "/tc/cc1");
  EXPECT_EQ(builder.commands[0].outputFile, pp);
  EXPECT_TRUE(builder.commands[1].arguments.contains("-fsyntax-only"));
  EXPECT_TRUE(builder.commands[2].arguments.contains("--analyze"));
  const QStringList index = base.indexerArguments(file, "Debug");
  EXPECT_EQ(index.mid(0, 2), QStringList({"-target", "arm-none-eabi"}));
  EXPECT_TRUE(index.contains("-mcpu=cortex-m3"));
  EXPECT_FALSE(index.contains("-mlittle-endian"));

  QStringList options;
  EXPECT_TRUE(ps.linkerTargetOptions(app, "Debug", 7, options, &builder));
  EXPECT_TRUE(options.contains("-mcpu=cortex-m3"));
  EXPECT_EQ(options.last(), "-mthumb");
  ps.setLocalValue(app, "arm_core_type", "Common", "ARM926EJ-S");
  ps.setLocalValue(app, "arm_instruction_set", "Common", "ARM");
  auto *script = addFile(app, "flash.ld");
  ps.setLocalValue(script, "file_type", "Common", "Linker Script");
  ps.reindex();
  options.clear();
  ps.linkerTargetOptions(app, "Debug", 7, options, &builder);
  EXPECT_TRUE(options.contains("-marm"));
  ASSERT_FALSE(options.isEmpty());
  EXPECT_EQ(options.last(), "-T" + dir + "/flash.ld");
  options.clear();
  ps.linkerTargetOptions(app, "Debug", 2, options, &builder);
  EXPECT_EQ(options.last(), "-marm");
}

// The intermediate files a cleaning build removes with each step's output.
TEST(ARMProjectSystem, AdditionalOutputFiles)
{
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString obj = scratch.path() + "/THUMB Debug";
  ASSERT_TRUE(QDir().mkpath(obj));
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectElement *app = executableProject(ps);
  ps.setLocalValue(app, "project_directory", "Common", scratch.path());
  ps.setLocalValue(app, "build_intermediate_directory", "Common", "THUMB Debug");
  auto *file = addFile(app, "src/main.tar.c");
  ps.reindex();
  auto extra = [&](ProjectElement *node, int kind, const QString &output) {
    QStringList list = {"kept"};
    static_cast<StandardProjectSystem &>(ps).additionalOutputFiles(node, "Debug", kind, output, list);
    return list.mid(1);
  };
  EXPECT_EQ(extra(file, 2, "THUMB Debug/main.tar.o"), QStringList());
  ps.setLocalValue(app, "arm_keep_assembly", "Common", "Yes");
  ps.setLocalValue(app, "arm_keep_preprocessor_output", "Common", "Yes");
  EXPECT_EQ(extra(file, 2, "THUMB Debug/main.tar.o"),
            QStringList({obj + "/main.tar.asm", obj + "/main.tar_PP.tar.c"}));
  EXPECT_EQ(extra(file, 4, "THUMB Debug/main.tar.o"), QStringList({obj + "/main.tar_PP.tar.c"}));
  EXPECT_EQ(extra(file, 5, "THUMB Debug/main.tar.o"), QStringList());

  // Link and archive files count only when they exist.
  ps.setLocalValue(app, "arm_linker_indirect_file", "Common", "Yes");
  ps.setLocalValue(app, "arm_archiver_indirect_file", "Common", "Yes");
  EXPECT_EQ(extra(app, 7, "THUMB Debug/app.elf"), QStringList());
  for (const char *name : {"/app.ld", "/app.ind"}) {
    QFile f(obj + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(extra(app, 7, "THUMB Debug/app.elf"), QStringList({obj + "/app.ld", obj + "/app.ind"}));
  EXPECT_EQ(extra(app, 8, "THUMB Debug/app.a"), QStringList({obj + "/app.ind"}));
  ps.setLocalValue(app, "arm_archiver_indirect_file", "Common", "No");
  EXPECT_EQ(extra(app, 8, "THUMB Debug/app.a"), QStringList());
  // A project with its own script has no generated one to remove.
  auto *script = addFile(app, "flash.ld");
  ps.setLocalValue(script, "file_type", "Common", "Linker Script");
  ps.reindex();
  EXPECT_EQ(extra(app, 7, "THUMB Debug/app.elf"), QStringList({obj + "/app.ind"}));
}

TEST(ARMProjectSystem, MacroDescriptionsAndLegacyPaths)
{
  ARMProjectSystem ps(QString(), {QString()}, false);
  ProjectSystem &base = ps;
  const PropertyClassList &descriptions = base.macroDescriptions();
  ASSERT_GE(descriptions.size(), 8);
  QStringList tail;
  for (int i = descriptions.size() - 8; i < descriptions.size(); ++i)
    tail << descriptions.at(i)->name();
  EXPECT_EQ(tail, QStringList({"$(GCCTarget)", "$(LibExt)", "$(CoreType)", "$(Arch)", "$(Endian)", "$(FPU)",
                               "$(FPU2)", "$(FPU3)"}));
  EXPECT_EQ(descriptions.count(ps.armProperties().macroClasses().front()), 1);

  const struct
  {
    const char *in, *want;
  } rows[] = {{"$(TolmDir)/vmk/include", "$(PackagesDir)/libraries/libvmk/include"},
              {"$(PackagesDir)/vmk/lib;$(TolmDir)/vmk", "$(PackagesDir)/libraries/libvmk/lib;$(PackagesDir)/libraries/libvmk"},
              {"$(tolmdir)/vmk", "$(tolmdir)/vmk"},
              {"$(PackagesDir)/libraries/libvmk", "$(PackagesDir)/libraries/libvmk"},
              {"pfad/über/vmk", "pfad/über/vmk"}};
  for (const auto &row : rows)
    EXPECT_EQ(base.upgradeValue(QString::fromUtf8(row.in)), QString::fromUtf8(row.want)) << row.in;

  auto *root = new ProjectElement("solution");
  ProjectSystem::setName(root, "S");
  ps.setSolution(root);
  auto *app = new ProjectElement("project");
  ProjectSystem::setName(app, "app");
  ProjectSystem::appendChild(root, app);
  ProjectSystem::setAttribute(app, "c_user_include_directories", "$(TolmDir)/vmk/include;inc");
  auto *folder = new ProjectElement("folder");
  ProjectSystem::appendChild(app, folder);
  auto *file = addFile(folder, "$(PackagesDir)/vmk/src/vmk.c");
  ProjectSystem::setAttribute(file, "vmk_note", "keep $(TolmDir)/VMK");
  ps.reindex();
  EXPECT_TRUE(ps.absoluteFilePath(file, "Common").contains("/vmk/src/vmk.c"));
  root->modified = app->modified = folder->modified = file->modified = false;
  base.upgradeNode(root);
  // The file's resolved path follows its new name.
  EXPECT_TRUE(ps.absoluteFilePath(file, "Common").contains("/libraries/libvmk/src/vmk.c"))
      << ps.absoluteFilePath(file, "Common").toStdString();
  EXPECT_EQ(ProjectSystem::attribute(app, "c_user_include_directories"),
            "$(PackagesDir)/libraries/libvmk/include;inc");
  EXPECT_EQ(ProjectSystem::attribute(file, "file_name"), "$(PackagesDir)/libraries/libvmk/src/vmk.c");
  EXPECT_EQ(ProjectSystem::attribute(file, "vmk_note"), "keep $(TolmDir)/VMK");
  EXPECT_EQ(ProjectSystem::attribute(app, "Name"), "app");
  // Only the nodes that changed are marked.
  EXPECT_TRUE(app->modified);
  EXPECT_TRUE(file->modified);
  EXPECT_FALSE(folder->modified);
  EXPECT_FALSE(root->modified);
  base.upgradeNode(nullptr);
}

// Which files the single-file operations apply to, asked through the
// project system as the tools ask.
TEST(ARMProjectSystem, SingleFileOperationsApplyToCAndCppFiles)
{
  ARMProjectSystem arm(QString(), {QString()}, false);
  ProjectElement *app = executableProject(arm);
  const struct
  {
    const char *file;
    bool applies;
  } rows[] = {{"main.c", true}, {"util.cpp", true}, {"x.h", false}, {"start.s", false}, {"lib.a", false}};
  for (const auto &row : rows) {
    auto *file = addFile(app, row.file);
    ProjectSystem &base = arm;
    EXPECT_EQ(base.canPreprocess(file, "Debug"), row.applies) << row.file;
    EXPECT_EQ(base.canAnalyze(file, "Debug"), row.applies) << row.file;
  }
  // A file excluded from the build is not a C file of the build.
  auto *excluded = addFile(app, "old.c");
  arm.setLocalValue(excluded, "build_exclude_from_build", "Common", "Yes");
  EXPECT_FALSE(arm.canPreprocess(excluded, "Debug"));
  EXPECT_FALSE(arm.canPreprocess(nullptr, "Debug"));
}

// With the outside GCC tool chain the syntax check is the GCC project
// system's command, with the target options of the core; the preprocessor
// options are GCC's, dependency options included.  The ARM forms never
// carry dependency options.
TEST(ARMProjectSystem, ExternalGccChecksSyntaxWithGcc)
{
  for (bool external : {true, false}) {
    ARMProjectSystem ps(QString(), {QString()}, external);
    ProjectElement *app = executableProject(ps);
    ps.setLocalValue(app, "project_directory", "Common", "/work/app");
    ps.setLocalValue(app, "build_toolchain_directory", "Common", "/tc");
    ps.setLocalValue(app, "arm_core_type", "Common", "Cortex-M3");
    ps.setLocalValue(app, "arm_compiler_variant", "Common", "gcc");
    ps.setLocalValue(app, "c_preprocessor_definitions", "Common", "A=1");
    auto *file = addFile(app, "src/main.cpp");
    ps.reindex();
    RecordingBuilder builder;
    ProjectSystem &base = ps;
    base.syntaxCheckCommand(file, "Debug", &builder);
    ASSERT_EQ(builder.commands.size(), 1u) << external;
    const QStringList args = builder.commands[0].arguments;
    EXPECT_EQ(builder.commands[0].workingDirectory, "/work/app");
    EXPECT_EQ(builder.commands[0].outputFile, QString());
    EXPECT_EQ(builder.groups, QStringList({"begin Checking Syntax main.cpp", "end"}));
    EXPECT_TRUE(args.contains("-fsyntax-only"));
    EXPECT_TRUE(args.contains("-DA=1"));
    EXPECT_TRUE(args.contains("-mcpu=cortex-m3"));
    if (external) {
      EXPECT_TRUE(args.first().startsWith("/tc/")) << args.first().toStdString();
      EXPECT_TRUE(args.first().endsWith("g++")) << args.first().toStdString();
      EXPECT_EQ(args.mid(1, 3), QStringList({"-c", "-fno-exceptions", "-fno-rtti"}));
      EXPECT_EQ(args.last(), "src/main.cpp");
      EXPECT_EQ(args.at(args.size() - 2), "-fsyntax-only");
      EXPECT_FALSE(args.contains("-nostdinc"));
    } else {
      EXPECT_EQ(args.first(), "/tc/cc1plus");
      EXPECT_TRUE(args.contains("-nostdinc"));
      EXPECT_EQ(args.last(), "/work/app/src/main.cpp");
    }

    QStringList options;
    base.appendPreprocessorArguments(file, "Debug", "obj/main.o", options);
    EXPECT_TRUE(options.contains("-DA=1"));
    EXPECT_EQ(options.contains("-MD"), external) << options.join(' ').toStdString();
    EXPECT_EQ(options.contains("-nostdinc"), !external);
    EXPECT_EQ(base.preprocessorArguments(file, "Debug").contains("-nostdinc"), !external);
  }
}

// A solution file of an older release names the old vmk locations; opened,
// its nodes hold the package location (and only the ARM system moves them).
TEST(ARMProjectSystem, OpeningASolutionMovesLegacyLibraryPaths)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath("old.kqp"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"Old\" version=\"2\">\n"
          "  <project Name=\"app\">\n"
          "    <configuration Name=\"Common\" project_type=\"Executable\"\n"
          "      c_user_include_directories=\"$(TolmDir)/vmk/include;inc\"/>\n"
          "    <file file_name=\"$(PackagesDir)/vmk/src/vmk.c\"/>\n"
          "  </project>\n"
          "  <configuration Name=\"Debug\"/>\n"
          "</solution>\n");
  f.close();
  for (bool arm : {true, false}) {
    std::unique_ptr<GCCProjectSystem> ps;
    if (arm)
      ps = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    else
      ps = std::make_unique<GCCProjectSystem>(QString(), QString(), QStringList{QString()}, QString(),
                                              "$(GCCDIR)", true, false);
    ps->openSolution(dir.filePath("old.kqp"), nullptr, nullptr, nullptr);
    ProjectElement *app = ps->findNode(ps->solution(), "app");
    ASSERT_NE(app, nullptr);
    const QString includes = ps->propertyValue(app, "c_user_include_directories", "Debug");
    ProjectElement *file = ProjectSystem::firstChild(app);
    while (file && !ProjectSystem::isFile(file))
      file = ProjectSystem::nextSibling(file);
    ASSERT_NE(file, nullptr);
    if (arm) {
      EXPECT_TRUE(includes.startsWith("$(PackagesDir)/libraries/libvmk/include;inc")) << includes.toStdString();
      EXPECT_EQ(ProjectSystem::fileNameText(file), "$(PackagesDir)/libraries/libvmk/src/vmk.c");
    } else {
      EXPECT_TRUE(includes.startsWith("$(TolmDir)/vmk/include;inc")) << includes.toStdString();
      EXPECT_EQ(ProjectSystem::fileNameText(file), "$(PackagesDir)/vmk/src/vmk.c");
    }
    ps->closeSolution();
  }
}

} // namespace
