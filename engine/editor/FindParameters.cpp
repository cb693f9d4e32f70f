#include "FindParameters.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "StringListText.h"

QString describeFindParameters(const FindParameters &params) {
  QString text;
  if (params.flags & FindParameters::MatchCase) text += QStringLiteral(", match case");
  if (params.flags & FindParameters::WholeWord) text += QStringLiteral(", whole word");
  if (params.flags & FindParameters::RegExp) text += QStringLiteral(", regexp");
  if (params.flags & FindParameters::Dependencies) text += QStringLiteral(", dependencies");
  return text.mid(2);
}

QString escapeRegExp(const QString &text) {
  static const QString special = QStringLiteral("\\{}[]():?^$.+*,|");
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    if (special.contains(c)) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

FindRegExp makeFindRegExp(const QString &text, bool isRegExp, bool matchCase) {
  return FindRegExp(isRegExp ? text : escapeRegExp(text), matchCase, true);
}

FindRegExp makeFindRegExp(const QString &text, const FindParameters &params) {
  return makeFindRegExp(text, params.flags & FindParameters::RegExp, params.flags & FindParameters::MatchCase);
}

FindRegExp makeFindRegExp(const FindParameters &params) { return makeFindRegExp(params.findText, params); }

bool isFindWordCharacter(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

int findRegExpMatch(FindRegExp &rx, const QString &line, int start, bool forward, bool wholeWord, QString &matched) {
  const int length = int(line.size());
  for (;;) {
    if (start < 0) return -1;
    if (forward && start > length) return -1;
    const int column = forward ? rx.search(line, start) : rx.searchRev(line, start);
    if (column < 0) return -1;
    const int size = rx.matchedLength();
    bool accept = size > 0;
    if (accept && wholeWord) {
      if (column > 0 && isFindWordCharacter(line.at(column - 1))) accept = false;
      else if (column + size < length && isFindWordCharacter(line.at(column + size))) accept = false;
    }
    if (accept) {
      matched = line.mid(column, size);
      return column;
    }
    start = forward ? column + 1 : column - 1;
  }
}

int findRegExpMatch(FindRegExp &rx, const QString &line, int start, const FindParameters &params, QString &matched) {
  return findRegExpMatch(rx, line, start, !(params.flags & FindParameters::Backwards),
                         params.flags & FindParameters::WholeWord, matched);
}

void expandCapturedTexts(const FindRegExp &rx, QString &replacement) {
  QString out;
  out.reserve(replacement.size());
  for (int i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement.at(i);
    if (c == QLatin1Char('\\') && i + 1 < replacement.size() && replacement.at(i + 1).unicode() >= '0' &&
        replacement.at(i + 1).unicode() <= '9') {
      out += rx.cap(replacement.at(i + 1).unicode() - '0');
      ++i;
    } else {
      out += c;
    }
  }
  replacement = out;
}

QStringList historyEntries(const EnvironmentSettings &settings, const QString &key, bool allowEmpty) {
  const EnvironmentPropertyValue *v = settings.option(key);
  return v ? splitPropertyStringList(settings.value(v), allowEmpty) : QStringList();
}

void addHistoryEntry(EnvironmentSettings &settings, const QString &key, const QString &text, bool allowEmpty) {
  if (text.isEmpty() && !allowEmpty) return;
  EnvironmentPropertyValue *v = settings.option(key);
  if (!v) return;
  QStringList list = splitPropertyStringList(settings.value(v), true);
  // A stored empty list reads back as one empty entry.
  if (list.size() == 1 && list.first().isEmpty() && settings.value(v).isEmpty()) list.clear();
  const int at = int(list.indexOf(text));
  if (at >= 0) list.removeAt(at);
  list.prepend(text);
  while (list.size() > 10) list.removeLast();
  // Through the option, so that its cached text and its listeners (a menu
  // entry, a history field) follow.
  v->setPropertyValue(joinStringList(list));
}

bool booleanSetting(const EnvironmentSettings &settings, const QString &key) {
  const EnvironmentPropertyValue *v = settings.option(key);
  if (!v) return false;
  const QString t = settings.value(v).trimmed();
  return t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
         t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

void setBooleanSetting(EnvironmentSettings &settings, const QString &key, bool on) {
  if (EnvironmentPropertyValue *v = settings.option(key))
    v->setPropertyValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

static FindParameters parametersFrom(const EnvironmentSettings &settings, const QString &group,
                                     const QString &findKey, const QString &replaceKey, bool dependencies) {
  FindParameters p;
  const QStringList finds = historyEntries(settings, findKey, false);
  if (!finds.isEmpty()) p.findText = finds.first();
  const QStringList replaces = historyEntries(settings, replaceKey, true);
  if (!replaces.isEmpty()) p.replaceText = replaces.first();
  if (booleanSetting(settings, group + QStringLiteral("Match Case"))) p.flags |= FindParameters::MatchCase;
  if (booleanSetting(settings, group + QStringLiteral("Match Whole Word"))) p.flags |= FindParameters::WholeWord;
  if (booleanSetting(settings, group + QStringLiteral("Use RegExp"))) p.flags |= FindParameters::RegExp;
  if (dependencies && booleanSetting(settings, group + QStringLiteral("Search Dependencies")))
    p.flags |= FindParameters::Dependencies;
  return p;
}

FindParameters editorFindParameters(const EnvironmentSettings &settings) {
  return parametersFrom(settings, QStringLiteral("Text Editor/Find/"), QStringLiteral("Text Editor/Find/History"),
                        QStringLiteral("Text Editor/Replace/History"), false);
}

FindParameters fileFindParameters(const EnvironmentSettings &settings) {
  return parametersFrom(settings, QStringLiteral("Find In Files/"), QStringLiteral("Find In Files/Find History"),
                        QStringLiteral("Find In Files/Replace History"), true);
}

FindParameters &lastFindParameters() {
  static FindParameters params;
  return params;
}

FindRegExp &findHighlight() {
  static FindRegExp rx;
  return rx;
}
