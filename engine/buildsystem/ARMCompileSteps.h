#pragma once

#include "ARMToolchainOptions.h"

#include <QString>
#include <QStringList>

#include <functional>

class ARMNodeProperties;
class Builder;
class ProjectElement;

// The compile step of a C or C++ file and the assemble step of an assembly
// file of an ARM project: the commands, in order, that go to the builder,
// and the intermediate files they leave.
class ARMCompileSteps
{
public:
  // One step's node, files and surroundings, as the project system knows
  // them.
  struct Step
  {
    const ARMNodeProperties *node = nullptr;
    ProjectElement *element = nullptr; // handed to the builder's groups
    QString configuration;
    ARMToolchainOptions::Context context;
    Builder *builder = nullptr;
    int kind = 0;             // 2 C, 3 C++, 4 assembly
    QString nodeName;         // shown quoted in the group title
    bool unityFolder = false; // a folder compiled in unity mode
    QString outputFile;       // the object as the tools see it
    QString outputPath;       // the same, absolute
    QStringList inputs;
    bool makeDependencies = true;
    QString projectDirectory; // the working directory of every command
    QString intermediateDirectory;
    QString installationDirectory; // holds bin/mungeas
    QString toolchainDirectory;    // expanded build_toolchain_directory
    bool compilerCanRenameSections = false;
    QString fileEncoding;
    // True once a command failed or the build was stopped.
    std::function<bool()> stopped;
    // Runs the kept-preprocessor-output command of a C or C++ file; answers
    // the file it wrote, or an empty text when it failed.
    std::function<QString(const QString &input)> preprocess;
  };

  // Kinds 2 and 3; does nothing for others.
  static void compile(const Step &step);
  // Kind 4.
  static void assemble(const Step &step);

  // The intermediate names: the listing of a compile ("x.o" -> "x.asm") and
  // the preprocessor output of an input ("main.s" -> "main_PP.s").
  static QString listingName(const QString &outputFile);
  static QString preprocessedName(const QString &input);
  static QString absoluteInput(const Step &step);

private:
  static bool appendOptions(const Step &step, const QString &optionsProperty, const QString &fileProperty,
                            QStringList &args);
  static bool stoppedNow(const Step &step) { return step.stopped && step.stopped(); }
};
