#pragma once

#include "ArgParse.h"

#include <QStringList>

// The command line of zephscript: -define, -load, -help, -verbose; every
// other word is a line of the script text.
class ZephScriptArgParse : public ArgParse
{
public:
  explicit ZephScriptArgParse(ErrorChannel &channel);

  void argument(const char *word) override { nonOptionArgument(word); }
  void nonOptionArgument(const char *word);

  QStringList scriptLines;
  QStringList definitions;
  QStringList loadFiles;
  bool help = false;
  bool verbose = false;

private:
  void onDefine(const char *option, const char *value);
  void onLoad(const char *option, const char *value);
};
