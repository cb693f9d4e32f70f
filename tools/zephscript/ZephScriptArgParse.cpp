#include "ZephScriptArgParse.h"

ZephScriptArgParse::ZephScriptArgParse(ErrorChannel &channel) : ArgParse(channel)
{
  addOption("-define", NextWord, 1, &ZephScriptArgParse::onDefine);
  addOption("-load", NextWord, 1, &ZephScriptArgParse::onLoad);
  addOption("-help", Flag, 1, nullptr, &help);
  addOption("-verbose", Flag, 1, nullptr, &verbose);
}

void ZephScriptArgParse::nonOptionArgument(const char *word)
{
  scriptLines.append(QString::fromLocal8Bit(word));
}

void ZephScriptArgParse::onDefine(const char *, const char *value)
{
  definitions.append(QString::fromLocal8Bit(value));
}

void ZephScriptArgParse::onLoad(const char *, const char *value)
{
  loadFiles.append(QString::fromLocal8Bit(value));
}
