#pragma once

#include "ARMToolchainOptions.h"

#include <QString>
#include <QStringList>

class ARMNodeProperties;
class Builder;
class ProjectElement;

// The single-file commands the IDE runs on a C or C++ source of an ARM
// project (its preprocessor output, a syntax check, the Clang static
// analyser) and the compiler options the source index parses it with.
// Each command runs on the builder in a log group of its own.
class ARMSourceCommands
{
public:
  struct Source
  {
    const ARMNodeProperties *node = nullptr;
    ProjectElement *element = nullptr; // handed to the builder's groups
    QString configuration;
    ARMToolchainOptions::Context context;
    QString nodeName;              // shown unquoted in the group titles
    QString sourceFile;            // absolute
    QString fileType;              // "C" selects the C forms
    QString projectDirectory;      // the working directory of every command
    QString intermediateDirectory; // absolute; holds the preprocessor output
    QString toolchainDirectory;    // expanded build_toolchain_directory
  };

  // The commands, each with its program first.  preprocessCommand also
  // answers the file it writes.
  static QStringList preprocessCommand(const Source &source, QString &outputFile);
  static QStringList checkSyntaxCommand(const Source &source);
  static QStringList analyzeCommand(const Source &source);
  static QStringList indexerOptions(const Source &source);

  // Run the commands; preprocess answers its output file even when the
  // command failed.
  static QString preprocess(const Source &source, Builder *builder);
  static void checkSyntax(const Source &source, Builder *builder);
  static void analyze(const Source &source, Builder *builder);

private:
  static bool gccForm(const Source &source);
  static void startCompiler(const Source &source, bool gcc, QStringList &args);
  static void run(const Source &source, Builder *builder, const QString &title, const QStringList &args,
                  const QString &outputFile);
};
