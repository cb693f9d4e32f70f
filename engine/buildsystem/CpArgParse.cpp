#include "CpArgParse.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

CpArgParse::CpArgParse(ErrorChannel &channel, void (*usageText)(), bool lastOnly)
  : ArgParse(channel), usage(usageText), lastWordOnly(lastOnly)
{
}

void CpArgParse::argument(const char *word)
{
  if (lastWordOnly)
    positional.clear();
  positional.append(QString::fromLocal8Bit(word));
}

int CpArgParse::parseCommandLine(int argc, char **argv, int leastPositional)
{
  if (argc < 2) {
    usage();
    return 0;
  }
  parse(argc - 1, argv + 1, 1);
  if (channel().errorCount)
    return 1;
  if (positional.size() < leastPositional) {
    usage();
    return 0;
  }
  return -1;
}

void CpArgParse::addFlag(const char *name, bool *flag)
{
  addOption(name, Flag, 1, nullptr, flag);
}

void CpArgParse::addHelp()
{
  addOption("-help", Flag, 1, &CpArgParse::help);
}

void CpArgParse::addDefinitionOptions()
{
  addOption("-D", NextWord, 1, &CpArgParse::defineMacro);
  addOption("-M", NextWord, 1, &CpArgParse::defineMacroFromFile);
}

void CpArgParse::help(const char *, const char *)
{
  usage();
  exit(0);
}

void CpArgParse::defineMacro(const char *, const char *value)
{
  // One character per byte, as the copied text is read.
  definitions.append(QString::fromLatin1(value));
}

void CpArgParse::defineMacroFromFile(const char *option, const char *value)
{
  const QStringList pieces = QString::fromLocal8Bit(value).split(QLatin1Char('='), Qt::SkipEmptyParts);
  if (pieces.size() != 2) {
    fprintf(stderr, "cp failed: syntax error in argument to \"%s\"\n", option);
    exit(1);
  }
  QFile file(pieces[1]);
  if (!file.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "cp failed: can't open \"%s\"\n", pieces[1].toLocal8Bit().constData());
    exit(1);
  }
  // One character per byte, as the copied text is read, so that the
  // contents reach the target with the bytes of the file.
  definitions.append(pieces[0] + QLatin1Char('=') + QString::fromLatin1(file.readAll()));
}
