#include "DiagnosticParser.h"

#include "Bookmark.h"

#include <QFileInfo>

DiagnosticParser::DiagnosticParser() = default;
DiagnosticParser::~DiagnosticParser() = default;

bool DiagnosticParser::isNoise(const QString &)
{
  return false;
}

bool DiagnosticParser::matchKeyword(const QString &line, QString &message, int &kind)
{
  static const struct
  {
    const char *word;
    int kind;
  } keywords[] = {{"error: ", 4}, {"Error: ", 4}, {"warning: ", 3},
                  {"Warning: ", 3}, {"note: ", 2},  {"Info: ", 2}};
  // The first keyword of the list that occurs wins, wherever it stands.
  for (const auto &k : keywords) {
    const QLatin1String word(k.word);
    const int at = line.indexOf(word);
    if (at >= 0) {
      message = line.mid(at + word.size());
      kind = k.kind;
      return true;
    }
  }
  return false;
}

void DiagnosticParser::fill(Bookmark &result, const QString &location, int line, int column,
                            const QString &message, int kind)
{
  result = Bookmark(location, line, column, message, kind);
}

QString DiagnosticParser::inDirectory(const QString &file) const
{
  if (file.isEmpty() || QFileInfo(file).isAbsolute() || directory.isEmpty())
    return file;
  return directory + QLatin1Char('/') + file;
}

bool DiagnosticParser::makesWarningsErrors(const QStringList &arguments)
{
  for (const QString &argument : arguments) {
    if (argument == QLatin1String("--fatal-warnings"))
      return true;
    if (argument.startsWith(QLatin1String("-Wl,")) &&
        argument.split(QLatin1Char(',')).contains(QLatin1String("--fatal-warnings")))
      return true;
  }
  return false;
}
