#include "XmlMacroExpansion.h"

#include "TextHelpers.h"

#include <QStringView>

#include <vector>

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

namespace {

class MacroExpansion
{
public:
  MacroExpansion(const std::function<bool(const QString &, QString &)> &lookUp, QChar m, MacroExpansionLimits limits)
    : lookUp(lookUp), M(m), limits(limits)
  {
  }

  // Appends the expansion of text to out; false when expansion must stop.
  bool expand(const QString &text, QString &out, int depth);

  QString failure;

private:
  bool tooLong(const QString &out)
  {
    if (out.size() <= limits.maximumLength)
      return false;
    failure = QStringLiteral("is longer than %1 characters").arg(limits.maximumLength);
    return true;
  }

  const std::function<bool(const QString &, QString &)> &lookUp;
  const QChar M;
  const MacroExpansionLimits limits;
  long references = 0;
};

bool MacroExpansion::expand(const QString &text, QString &out, int depth)
{
  const QChar open = QLatin1Char('(');
  const QChar close = QLatin1Char(')');
  const int n = int(text.size());
  // The matching ")" of every "(", found once so that a text full of
  // unterminated references still takes one linear pass.
  std::vector<int> match(size_t(n), -1);
  {
    std::vector<int> openings;
    for (int k = 0; k < n; ++k) {
      const QChar ch = text.at(k);
      if (ch == open) {
        openings.push_back(k);
      } else if (ch == close && !openings.empty()) {
        match[size_t(openings.back())] = k;
        openings.pop_back();
      }
    }
  }
  int i = 0;
  while (i < n) {
    // Copy the run of plain text in one go.
    int run = i;
    while (i < n && text.at(i) != M)
      ++i;
    if (i != run) {
      out += QStringView(text).mid(run, i - run);
      if (tooLong(out))
        return false;
    }
    if (i >= n)
      break;
    if (i + 1 == n) {
      out += M;
      break;
    }
    const QChar next = text.at(i + 1);
    if (next != open) {
      out += M;
      i += next == M ? 2 : 1;
      continue;
    }
    const int end = match[size_t(i + 1)];
    if (end < 0) {
      // Unterminated: the M is dropped and the rest is read from the "(".
      ++i;
      continue;
    }
    if (++references > long(limits.maximumLength)) {
      failure = QStringLiteral("does not end");
      return false;
    }
    const QString collected = text.mid(i + 2, end - i - 2);
    const int colon = int(collected.indexOf(QLatin1Char(':')));
    QString name = collected;
    QString fallback;
    bool again = collected.contains(M);
    if (colon < 0) {
      fallback = text.mid(i, end - i + 1);
    } else if (colon + 1 < collected.size() && collected.at(colon + 1) == QLatin1Char(':')) {
      name = collected.left(colon);
      fallback = collected.mid(colon + 2);
      again = false;
    } else {
      name = collected.left(colon);
      fallback = collected.mid(colon + 1);
    }
    QString value;
    const QString &piece = lookUp(name, value) ? value : fallback;
    if (!again) {
      out += piece;
    } else {
      if (piece == QStringView(text).mid(i, end - i + 1)) {
        failure = QStringLiteral("does not resolve");
        return false;
      }
      if (depth >= limits.maximumNesting) {
        failure = QStringLiteral("does not end");
        return false;
      }
      if (!expand(piece, out, depth + 1))
        return false;
    }
    if (tooLong(out))
      return false;
    i = end + 1;
  }
  return true;
}

} // namespace

QString expandMacroReferences(const QString &text, const std::function<bool(const QString &, QString &)> &lookUp,
                              QChar macroCharacter, MacroExpansionLimits limits)
{
  if (!text.contains(macroCharacter))
    return text;
  MacroExpansion expansion(lookUp, macroCharacter, limits);
  QString out;
  if (expansion.expand(text, out, 0))
    return out;
  qWarning("%s", qPrintable(QStringLiteral("macro expansion of '%1' %2; left as written")
                                .arg(text.size() > 200 ? text.left(200) + QStringLiteral("...") : text,
                                     expansion.failure)));
  return text;
}

QString expandLocalMacros(const XmlMacroMap &local, const QString &text)
{
  return expandMacroReferences(text, [&local](const QString &name, QString &value) {
    auto found = local.constFind(name);
    if (found != local.constEnd()) {
      value = found.value();
      return true;
    }
    return dateTimeMacroValue(name, value);
  });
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
