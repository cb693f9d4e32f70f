#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class EnvironmentSettings;
class GeneratorArgParse;
class MemoryMap;
class SystemMacros;

// What the build-time generators that read a memory map (defgen, pagegen)
// share: the macro table and installation of the program, the user's
// settings read without ever being written, the map's load with its error
// line, the notice at the top of a generated file and the writing of it.
class GeneratorProgram
{
public:
  // Makes the macro table and finds the installation from the executable.
  GeneratorProgram();
  ~GeneratorProgram();

  // Parses the command line; then defines TolmDir and reads the settings.
  // The exit status when the program should end there, else -1.
  int start(GeneratorArgParse &options, int argc, char **argv);

  // Loads and preprocesses the map of the command line; on failure writes
  // "load error %s at %d" (the parser's 1-based line, 0 when the file can't
  // be read) and gives false.
  static bool loadMap(MemoryMap &map, const GeneratorArgParse &options);
  // The comment lines that open a generated file, with the current year.
  static QByteArray notice(const char *toolName, const QString &input);
  // Replaces the file by the text; "<tool> can't create <path>" and false
  // when it can't be written (no partial file is left).
  static bool writeOutput(const QString &path, const QByteArray &text, const char *toolName);

private:
  std::unique_ptr<SystemMacros> macros;
  std::unique_ptr<EnvironmentSettings> settings;
};
