#pragma once

#include "StandardProjectSystem.h"

#include <memory>
#include <vector>

// The project system that builds with a GNU toolchain: the GCC properties
// and the gcc, g++, ar, ranlib, strip and objcopy command lines.  Tools are
// found at the expanded "build_toolchain_directory" + "/" + the expanded
// tool prefix + the tool's name; every command is an argument vector.
class GCCProjectSystem : public StandardProjectSystem
{
  Q_OBJECT

public:
  // The host variant passes an empty executable extension, a list of one
  // empty text, a null prefix, "$(GCCDIR)", true and false.  GCCDIR, when
  // no one has defined it, is the directory of the gcc found on the path.
  GCCProjectSystem(const QString &templatesPath, const QString &executableExtension,
                   const QStringList &loadFileTypes, const QString &toolPrefix,
                   const QString &toolchainDirectory, bool groupLinkInputs,
                   bool removeUnusedSections);
  ~GCCProjectSystem() override;

  // The default of "Environment/Build/Tool Chain Root Directory".
  static void setToolChainRootDefault(const QString &directory);

  QString objectFileExtension() const override;
  QString libraryFileExtension() const override;
  QString executableFileExtension() const override;
  QString platform() const override;
  QString outputFileName(ProjectElement *node, const QString &configuration,
                         bool absolute) override;
  // The standard compiler classes, the standard assembler classes, the
  // GCC code-generation and language classes and
  // build_remove_unused_symbols.
  PropertyClassList &compilerPropertyClasses(ProjectElement *node, const QString &configuration,
                                             PropertyClassList &list) override;
  // The standard linker classes, then the entry point, the strips and
  // build_remove_unused_symbols.
  PropertyClassList &linkerPropertyClasses(ProjectElement *node, const QString &configuration,
                                           PropertyClassList &list) override;

  void runToolchainStep(ProjectElement *node, const QString &configuration, int kind,
                        const QString &outputFile, const QString &absoluteOutput,
                        const QStringList &inputs, Builder *builder, int flags, bool quiet,
                        bool clean, bool notInverted) override;
  // Appends the target's options and says whether the command may run;
  // the host has none.
  virtual bool linkerTargetOptions(ProjectElement *node, const QString &configuration, int kind,
                                   QStringList &arguments, Builder *builder);
  // -I (unless includes are ignored), -undef, -D and -U, then the
  // dependency file options of objectFile when it is not empty.
  void appendPreprocessorArguments(ProjectElement *node, const QString &configuration,
                                   const QString &objectFile, QStringList &arguments) override;
  QStringList preprocessorArguments(ProjectElement *node, const QString &configuration) override;
  // C and C++ files.
  bool canPreprocess(ProjectElement *node, const QString &configuration) override;
  // gcc (g++ for a C++ file) -E into "<name>_PP.<extensions>" in the
  // intermediate directory; answers that file, also when the command fails.
  QString preprocessCommand(ProjectElement *node, const QString &configuration,
                            Builder *builder) override;
  // gcc (g++) -fsyntax-only on the file; writes nothing.
  void syntaxCheckCommand(ProjectElement *node, const QString &configuration,
                          Builder *builder) override;
  // The preprocessor output's name for a source: the file name less its
  // last extension, "_PP." and the file name after its first dot (a.b.c
  // gives a.b_PP.b.c).
  static QString preprocessedFileName(const QString &source);

  // The command lines as they are run, without running them (false when
  // an options file can't be read; its name is in problem).
  bool compileArguments(ProjectElement *node, const QString &configuration, int kind,
                        const QString &source, const QString &outputFile, QStringList &arguments,
                        QString &problem);
  QStringList linkArguments(ProjectElement *node, const QString &configuration,
                            const QStringList &inputs, const QString &outputFile);
  QString toolPath(ProjectElement *node, const QString &configuration, const QString &tool);

  PropertyClass *gcc_optimization_level, *gcc_enable_all_warnings, *gcc_entry_point,
      *gcc_strip_symbols, *gcc_omit_frame_pointer, *gcc_emit_assembler_cfi, *gcc_no_common,
      *gcc_debugging_level, *gcc_dwarf_version, *gcc_c_language_standard,
      *gcc_cplusplus_language_standard, *gcc_wchar_size, *gcc_short_enum,
      *linker_strip_debug_information;

private:
  // The compiler of a C (gcc) or C++ (g++) command, "-c" and the C++
  // language options.
  void startCompilerCommand(ProjectElement *node, const QString &configuration, bool cxx,
                            QStringList &arguments);
  void compile(ProjectElement *node, const QString &configuration, int kind,
               const QString &source, const QString &outputFile, const QString &absoluteOutput,
               Builder *builder);
  void link(ProjectElement *node, const QString &configuration, const QStringList &inputs,
            const QString &outputFile, const QString &absoluteOutput, Builder *builder);
  void archive(ProjectElement *node, const QString &configuration, const QStringList &inputs,
               const QString &outputFile, const QString &absoluteOutput, Builder *builder);
  bool yes(ProjectElement *node, const QString &name, const QString &configuration);
  void appendList(ProjectElement *node, const QString &name, const QString &configuration,
                  QStringList &arguments, const QString &prefix = QString());
  bool appendOptionsFile(ProjectElement *node, const QString &name, const QString &configuration,
                         QStringList &arguments, QString &problem);

  std::vector<std::unique_ptr<PropertyClass>> classes_;
  QString executableExtension_;
  QString toolPrefix_;
  bool groupLinkInputs_;
  bool removeUnusedSections_;
};
