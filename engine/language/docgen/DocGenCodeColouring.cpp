#include "DocGenCodeColouring.h"

#include "CodeEditColourParser.h"
#include "CodeEditDocGenParser.h"
#include "TextHelpers.h"

#include <QHash>

#include <memory>
#include <vector>

namespace DocGenCodeColouring {

namespace {

QHash<QString, CodeEditColourParser *> &codeParsers()
{
  static QHash<QString, CodeEditColourParser *> parsers;
  return parsers;
}

std::vector<std::unique_ptr<CodeEditColourParser>> &ownedParsers()
{
  static std::vector<std::unique_ptr<CodeEditColourParser>> owned;
  return owned;
}

QString escapedChar(QChar c)
{
  switch (c.unicode()) {
  case '&': return QStringLiteral("&amp;");
  case '<': return QStringLiteral("&lt;");
  case '>': return QStringLiteral("&gt;");
  case '"': return QStringLiteral("&quot;");
  case '\'': return QStringLiteral("&apos;");
  case 0x00B7: return QStringLiteral("&middot;");
  default: return QString(c);
  }
}

} // namespace

QString styleClassName(int code)
{
  static const char *const names[] = {"text",     "literal", "comment",  "keyword",  "disassembly", "markup",
                                      "control",  "operator", "register", "function", "fixme",       "attention",
                                      nullptr,    "doc-keyword", "doc-argument", "doc-code", "attribute"};
  if (code < 0 || code >= int(sizeof names / sizeof names[0]) || !names[code])
    return QString();
  return QString::fromLatin1(names[code]);
}

QString languageForFile(const QString &path)
{
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
  if (extension == QLatin1String("bas"))
    return QStringLiteral("basic");
  if (extension == QLatin1String("xml") || extension == QLatin1String("kqp"))
    return QStringLiteral("xml");
  if (extension == QLatin1String("c") || extension == QLatin1String("cpp") || extension == QLatin1String("h") ||
      extension == QLatin1String("hpp"))
    return QStringLiteral("c");
  if (extension == QLatin1String("js"))
    return QStringLiteral("javascript");
  return QStringLiteral("plain");
}

QString codeToHtml(const QString &text, CodeEditColourParser *parser, bool isBasic)
{
  QString result;
  result.reserve(text.size() * 2);
  const QStringList lines = text.split(QLatin1Char('\n'));
  std::vector<unsigned short> in, out;
  for (QString line : lines) {
    if (isBasic) {
      int i = 0;
      while (i < line.size() && line.at(i).isSpace())
        ++i;
      while (i < line.size() && line.at(i).isNumber())
        ++i;
      if (i < line.size() && line.at(i).isSpace())
        ++i;
      line = line.mid(i);
      if (line.trimmed() == QLatin1String("'"))
        line.clear();
    }
    in.assign(line.utf16(), line.utf16() + line.size());
    // A 0 inside the line would end it early for the scanner.
    for (unsigned short &c : in)
      if (c == 0)
        c = ' ';
    in.push_back(0);
    out.assign(5 * in.size() + 3, 0);
    int depth = 0;
    parser->parseLine(in.data(), out.data(), &depth);
    bool open = false;
    const int length = colourLength(out.data());
    for (int i = 0; i < length; ++i) {
      const unsigned short c = out[size_t(i)];
      if (c == Colour::Marker) {
        const int code = out[size_t(++i)];
        // Flag markers (bold, misspelt ...) change no class.
        const int low = code & 0xFF;
        if (low == 0x1B || low == 0x1C)
          continue;
        if (open)
          result += QLatin1String("</span>");
        const QString name = styleClassName(code);
        result += name.isEmpty() ? QStringLiteral("<span>") : QStringLiteral("<span class=\"dgx-code-%1\">").arg(name);
        open = true;
      } else {
        result += escapedChar(QChar(c));
      }
    }
    if (open)
      result += QLatin1String("</span>");
    result += QLatin1Char('\n');
  }
  result.replace(QLatin1String("\\vdots"), QLatin1String("&#x205e;"));
  result.replace(QLatin1String("\\hdots"), QLatin1String("&hellip;"));
  result.replace(QLatin1String("\\..."), QLatin1String("&hellip;"));
  return result;
}

QString colourCode(const QString &text, const QString &language)
{
  CodeEditColourParser *parser = codeParsers().value(language);
  if (!parser) {
    parser = CodeEditDocGenParser::parserForLanguage(language);
    if (!parser)
      return escapeHtml(text);
    ownedParsers().emplace_back(parser);
    codeParsers().insert(language, parser);
  }
  return codeToHtml(text, parser, language == QLatin1String("basic"));
}

}
