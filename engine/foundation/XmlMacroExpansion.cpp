#include "XmlMacroExpansion.h"

#include "TextHelpers.h"

namespace {
XmlMacroExpander installedExpander = nullptr;
} // namespace

XmlMacroExpander installXmlMacroExpander(XmlMacroExpander expander)
{
  XmlMacroExpander before = installedExpander;
  installedExpander = expander;
  return before;
}

QString expandXmlMacros(const XmlMacroMap &local, const QString &text, bool useGlobal, bool useSystem)
{
  if (!text.contains(QLatin1Char('$')))
    return text;
  if (installedExpander)
    return installedExpander(local, text, useGlobal, useSystem);
  return expandLocalMacros(local, text);
}

QString expandLocalMacros(const XmlMacroMap &local, const QString &text)
{
  QString out;
  const int n = int(text.size());
  int i = 0;
  while (i < n) {
    QChar c = text.at(i);
    if (c != QLatin1Char('$') || i + 1 >= n || text.at(i + 1) != QLatin1Char('(')) {
      out += c;
      ++i;
      continue;
    }
    // Find the matching ')', counting nested parentheses.
    int depth = 0;
    int j = i + 1;
    for (; j < n; ++j) {
      if (text.at(j) == QLatin1Char('('))
        ++depth;
      else if (text.at(j) == QLatin1Char(')') && --depth == 0)
        break;
    }
    if (j >= n) {
      // Unclosed: the rest stays as written.
      out += text.mid(i);
      break;
    }
    QString inner = text.mid(i + 2, j - i - 2);
    int colon = int(inner.indexOf(QLatin1Char(':')));
    QString name = colon < 0 ? inner : inner.left(colon);
    QString value;
    auto found = local.constFind(name);
    if (found != local.constEnd())
      out += found.value();
    else if (dateTimeMacroValue(name, value))
      out += value;
    else if (colon >= 0)
      out += inner.mid(colon + 1);
    else
      out += text.mid(i, j - i + 1);
    i = j + 1;
  }
  return out;
}

XmlMacroMap readMacrosText(const QString &text, const XmlMacroMap &base)
{
  XmlMacroMap map = base;
  QString piece;
  auto finish = [&]() {
    if (piece.isEmpty())
      return;
    int eq = int(piece.indexOf(QLatin1Char('=')));
    if (eq < 0)
      map[piece] = QString();
    else
      map[piece.left(eq)] = piece.mid(eq + 1);
    piece.clear();
  };
  // The name/value split is taken at the piece's first '=', escaped or not.
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    QChar c = text.at(i);
    if (c == QLatin1Char('\\') && i + 1 < n) {
      piece += text.at(++i);
    } else if (c == QLatin1Char(';')) {
      finish();
    } else {
      piece += c;
    }
  }
  finish();
  return map;
}

XmlMacroMap macroMapFromList(const QStringList &definitions)
{
  XmlMacroMap map;
  for (const QString &definition : definitions) {
    const qsizetype eq = definition.indexOf(QLatin1Char('='));
    if (eq < 0)
      map[definition] = QString();
    else
      map[definition.left(eq)] = definition.mid(eq + 1);
  }
  return map;
}

XmlMacroMap mergeMacroMaps(const XmlMacroMap &base, const XmlMacroMap &additions)
{
  XmlMacroMap merged = base;
  for (auto it = additions.constBegin(); it != additions.constEnd(); ++it)
    merged[it.key()] = it.value();
  return merged;
}
