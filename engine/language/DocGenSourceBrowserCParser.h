#pragma once

#include "SourceBrowserCParser.h"

// The parser the outline and the documentation use: it reads a text given
// to it (an editor's buffer) or else the file itself.
class DocGenSourceBrowserCParser : public SourceBrowserCParser
{
public:
  using SourceBrowserCParser::SourceBrowserCParser;

  // The text to read in place of the file; a null text reads the file.
  void setText(const QString &text) { source = text; }
  bool parseFile(const QString &path, const QStringList &commentTags);
  bool readLine(QString &line) override;

  QStringList warnings;
  void warning(const QString &file, int line, const QString &message) override;

private:
  QString source;
  int position = 0;
  bool atEnd = true;
};
