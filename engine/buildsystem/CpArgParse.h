#pragma once

#include "ArgParse.h"

#include <QStringList>

// The option parser of the file helpers of project builds (cp, rm, chmod):
// every option applies in pass 1; the words that are no option are kept in
// command-line order, or only the last one when the program takes a single
// name.
class CpArgParse : public ArgParse
{
public:
  CpArgParse(ErrorChannel &channel, void (*usage)(), bool lastWordOnly = false);

  void argument(const char *word) override;

  // Parses the words after the program name.  The exit status when the
  // program ends here (usage text without any argument or with fewer than
  // the least number of names: 0; an option error: 1), else -1.
  int parseCommandLine(int argc, char **argv, int leastPositional);

  // An option without a value that sets the flag.
  void addFlag(const char *name, bool *flag);
  // "-help": the usage text, then the program ends with status 0.
  void addHelp();
  // "-D macro=value" and "-M macro=file" of cp, both into definitions.
  void addDefinitionOptions();

  QStringList positional;
  QStringList definitions;

private:
  void help(const char *option, const char *value);
  void defineMacro(const char *option, const char *value);
  void defineMacroFromFile(const char *option, const char *value);

  void (*usage)();
  bool lastWordOnly;
};
