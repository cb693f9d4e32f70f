#pragma once

#include "ArgParse.h"

#include <QStringList>

// The command line of a build-time generator (defgen, pagegen): options of
// its own, positional arguments and "@" files.
class GeneratorArgParse : public ArgParse
{
public:
  // The tool's name (for the release banner) and its usage lines, kept.
  GeneratorArgParse(ErrorChannel &channel, const char *toolName, const char *usage)
    : ArgParse(channel), toolName(toolName), usage(usage)
  {
  }

  void argument(const char *word) override;
  // Without arguments writes the release banner and the usage lines to
  // standard error and gives 0; otherwise parses and gives 1 after an error
  // or with fewer than two positional arguments, else -1 (go on).
  int run(int argc, char **argv);

  // The memory-map file, the output, and the macros ("name=value;...") when
  // exactly four positional arguments are given.
  QString input() const { return positional.value(0); }
  QString output() const { return positional.value(1); }
  QString macros() const { return positional.size() == 4 ? positional[3] : QString(); }

  QStringList positional;
  const char *const toolName;

private:
  const char *const usage;
};
