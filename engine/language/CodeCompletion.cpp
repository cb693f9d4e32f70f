#include "CodeCompletion.h"

#include <algorithm>
#include <climits>

namespace {

bool isWordCharacter(QChar c)
{
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

CodeCompletion::Context CodeCompletion::context(const QString &lineText, int caretColumn)
{
  Context c;
  const int caret = qBound(0, caretColumn, int(lineText.size()));
  int start = caret;
  while (start > 0 && isWordCharacter(lineText.at(start - 1)))
    --start;
  c.typedWord = lineText.mid(start, caret - start);
  int l = start - 1;
  while (l >= 0 && lineText.at(l).isSpace())
    --l;
  const QChar ch = l >= 0 ? lineText.at(l) : QChar();
  const QChar before = l >= 1 ? lineText.at(l - 1) : QChar();
  if (ch == QLatin1Char('.') || ch == QLatin1Char('#') || (ch == QLatin1Char('>') && before == QLatin1Char('-')) ||
      (ch == QLatin1Char(':') && before == QLatin1Char(':'))) {
    c.memberAccess = true;
    c.wanted = true;
  } else if (ch == QLatin1Char(':') || ch == QLatin1Char(',') || ch == QLatin1Char('(')) {
    c.wanted = true;
  } else {
    c.wanted = !c.typedWord.isEmpty();
  }
  if (!c.typedWord.isEmpty() && c.typedWord.at(0).isDigit())
    c.wanted = false;
  c.column = l + 2;
  return c;
}

int CodeCompletion::iconKind(int cursorKind)
{
  switch (cursorKind) {
  case 6:
  case 9:
    return 1;
  case 7:
    return 2;
  case 8:
  case 21:
    return 3;
  case 20:
    return 4;
  case 72:
    return 5;
  case 501:
    return 6;
  default:
    return 0;
  }
}

ClangTranslationUnit &CodeCompletion::sharedUnit()
{
  static ClangTranslationUnit unit = 0;
  return unit;
}

bool CodeCompletion::start(const QString &fileName, const QStringList &arguments,
                           const QList<ClangUnsavedFile> &unsaved, const QString &lineText, int caretLine,
                           int caretColumn, bool includeMacros, CodeCompletionState &state, bool *memberAccess)
{
  if (!bridge_ || bridge_->isBusy())
    return false;
  const Context c = context(lineText, caretColumn);
  state.typedWord = c.typedWord;
  if (memberAccess)
    *memberAccess = c.memberAccess;
  if (!c.wanted) {
    state.clear();
    return false;
  }
  ClangTranslationUnit &unit = sharedUnit();
  unit = bridge_->parse(unit, unsaved, arguments, false, false);
  if (!unit)
    return false;
  bridge_->startCompletion(unit, fileName, caretLine + 1, c.column, unsaved, c.typedWord, c.memberAccess,
                           includeMacros);
  return true;
}

bool CodeCompletion::pending()
{
  return bridge_ && bridge_->pollCompletion();
}

void CodeCompletion::releaseUnit()
{
  ClangTranslationUnit &unit = sharedUnit();
  if (unit && bridge_ && !bridge_->isBusy())
    bridge_->disposeTranslationUnit(unit);
  unit = 0;
}

void CodeCompletion::collate(CodeCompletionState &state, bool memberAccess, bool spaceBeforeParens)
{
  state.clear();
  if (!bridge_ || !bridge_->beginCompletionResults())
    return;
  QString text, marked;
  QStringList chunks;
  int current = -1, kind = 0;
  QStringList added;
  while (bridge_->nextCompletionResult(text, marked, chunks, current, kind)) {
    if (spaceBeforeParens) {
      text.replace(QLatin1String("("), QLatin1String(" ("));
      marked.replace(QLatin1String("("), QLatin1String(" ("));
    }
    if (!chunks.isEmpty())
      state.signatures.append(SignatureHint{chunks, current});
    if (added.contains(text))
      continue;
    if (!state.typedWord.isEmpty() || memberAccess) {
      Suggestion s;
      s.insertionText = text;
      s.displayText = text;
      s.templateText = marked;
      s.replaceLength = int(state.typedWord.size());
      s.cursorKind = kind;
      state.suggestions.append(s);
      added.append(text);
    }
  }
}

void CodeCompletion::addTemplates(CodeCompletionState &state, const QList<CodeTemplate> &templates,
                                  const QString &beforeCaret, int minCharacters)
{
  const int b = int(beforeCaret.size());
  for (const CodeTemplate &t : templates) {
    auto accept = [&](int i, const QString &key) {
      const QString s = beforeCaret.right(i).toLower();
      if (s.size() < minCharacters || !key.toLower().startsWith(s))
        return false;
      if (!key.isEmpty() && key.at(0).isLetter()) {
        // The character before s, or s's own first one when s is the whole
        // text: a letter or "#" there means s is the tail of another word.
        const QChar prior = i < b ? beforeCaret.at(b - i - 1) : beforeCaret.at(0);
        if (prior.isLetter() || prior == QLatin1Char('#'))
          return false;
      }
      return true;
    };
    if (!t.name.isEmpty()) {
      for (int i = qMin(b, int(t.name.size())); i >= 1; --i) {
        if (!accept(i, t.name))
          continue;
        Suggestion s;
        s.insertionText = t.name;
        s.displayText = t.displayText.isEmpty() ? t.name : t.displayText;
        s.templateText = t.expansion;
        s.replaceLength = i;
        s.cursorKind = 72;
        state.suggestions.append(s);
        if (i == t.name.size() && state.typedWord.size() < i)
          state.typedWord = t.name;
        break;
      }
    } else if (!t.expansion.isEmpty()) {
      for (int i = 1; i <= qMin(b, int(t.expansion.size())); ++i) {
        if (!accept(i, t.expansion))
          continue;
        Suggestion s;
        s.insertionText = t.expansion;
        s.displayText = t.displayText.isEmpty() ? t.expansion : t.displayText;
        s.templateText = t.expansion;
        s.replaceLength = i;
        s.cursorKind = 72;
        state.suggestions.append(s);
        break;
      }
    }
  }
}

void CodeCompletion::sort(QList<Suggestion> &suggestions)
{
  std::stable_sort(suggestions.begin(), suggestions.end(),
                   [](const Suggestion &a, const Suggestion &b) { return a.displayText < b.displayText; });
}

int CodeCompletion::currentIndex(const QList<Suggestion> &sorted, const QString &typedWord)
{
  if (typedWord.isEmpty())
    return sorted.isEmpty() ? -1 : 0;
  int exact = -1, exactAt = INT_MAX, loose = -1, looseAt = INT_MAX;
  const QString lower = typedWord.toLower();
  for (int i = 0; i < sorted.size(); ++i) {
    const int a = int(sorted[i].displayText.indexOf(typedWord));
    if (a >= 0 && a < exactAt) {
      exact = i;
      exactAt = a;
    }
    const int b = int(sorted[i].displayText.toLower().indexOf(lower));
    if (b >= 0 && b < looseAt) {
      loose = i;
      looseAt = b;
    }
  }
  return exact >= 0 ? exact : loose;
}
