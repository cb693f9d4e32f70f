#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ARMNodeProperties;
class Builder;

// The pieces every ARM tool-chain command is assembled from: target options
// for GCC and for the Clang "-cc1" front end, the preprocessor options both
// share, the heads of the compiler commands and the assembler command.
// Builders only append, one program argument per element; nothing passes
// through a shell.
class ARMToolchainOptions
{
public:
  // What the builders need of the project system besides node properties.
  struct Context
  {
    // Expands global and system macros (for "$(CC1:...)" and friends).
    std::function<QString(const QString &)> expandGlobal;
    // The include directories and defines of the node's package groups.
    std::function<QStringList()> packageIncludeDirectories;
    std::function<QStringList()> packageDefines;
    // Reads the option lines of a file; false when it cannot be opened.
    std::function<bool(const QString &file, QStringList &options)> loadOptionsFile;
  };

  static void addGccArchitectureOptions(const ARMNodeProperties &node, QStringList &args);
  static void addGccTargetOptions(const ARMNodeProperties &node, QStringList &args);
  static void addClangTargetOptions(const ARMNodeProperties &node, QStringList &args, bool withAbi);
  // dependencyTarget null: no dependency options.
  static void addPreprocessorArguments(bool gcc, const ARMNodeProperties &node, const Context &context,
                                       const QString &dependencyTarget, QStringList &args, bool makeDependencies);
  static void startCCompilerCommand(bool gcc, const Context &context, const QString &toolchainDirectory,
                                    QStringList &args);
  static void startCxxCompilerCommand(bool gcc, bool exceptions, bool rtti, const Context &context,
                                      const QString &toolchainDirectory, QStringList &args);
  // False after reporting "Cannot load options file: " to the builder.
  static bool makeAssemblerCommand(bool gcc, const ARMNodeProperties &node, const Context &context,
                                   Builder *builder, const QString &toolchainDirectory, const QString &input,
                                   const QString &output, QStringList &args);

  // The dependency file of an output: its directory ("." without one), "/",
  // the name up to its first ".", ".d".
  static QString dependencyFileName(const QString &target);
  // The Clang triple of a node ("thumbv7em-none-eabi").
  static QString clangTriple(const ARMNodeProperties &node);
  static QString clangProgram(const Context &context);
  // Thumb-only by core, or by an M-profile arm_architecture value.
  static bool isThumbOnly(const ARMNodeProperties &node);

private:
  // The target options themselves, which the add functions share between
  // nodes of the same values.
  static void gccTargetOptions(const ARMNodeProperties &node, QStringList &args);
  static void clangTargetOptions(const ARMNodeProperties &node, QStringList &args, bool withAbi);
};
