#include "SourceBrowserLexer.h"

#include "SourceBrowserContainer.h"

#include <QHash>

namespace {

const QHash<QString, int> &keywords()
{
  static const QHash<QString, int> table = {
      {QStringLiteral("class"), SourceBrowserLexer::Class},       {QStringLiteral("extern"), SourceBrowserLexer::Extern},
      {QStringLiteral("public"), SourceBrowserLexer::Public},     {QStringLiteral("slots"), SourceBrowserLexer::Public},
      {QStringLiteral("signals"), SourceBrowserLexer::Public},    {QStringLiteral("protected"), SourceBrowserLexer::Protected},
      {QStringLiteral("private"), SourceBrowserLexer::Private},   {QStringLiteral("const"), SourceBrowserLexer::Const},
      {QStringLiteral("volatile"), SourceBrowserLexer::Volatile}, {QStringLiteral("register"), SourceBrowserLexer::Register},
      {QStringLiteral("union"), SourceBrowserLexer::Union},       {QStringLiteral("static"), SourceBrowserLexer::Static},
      {QStringLiteral("virtual"), SourceBrowserLexer::Virtual},   {QStringLiteral("enum"), SourceBrowserLexer::Enum},
      {QStringLiteral("typedef"), SourceBrowserLexer::Typedef},   {QStringLiteral("friend"), SourceBrowserLexer::Friend},
      {QStringLiteral("struct"), SourceBrowserLexer::Struct},     {QStringLiteral("using"), SourceBrowserLexer::Using},
      {QStringLiteral("operator"), SourceBrowserLexer::Operator}, {QStringLiteral("template"), SourceBrowserLexer::Template},
      {QStringLiteral("throw"), SourceBrowserLexer::Throw},       {QStringLiteral("namespace"), SourceBrowserLexer::Namespace}};
  return table;
}

bool isPunctuationToken(ushort c)
{
  switch (c) {
  case '!': case '&': case '(': case ')': case '*': case '+': case ',': case '-': case ';': case '<': case '=':
  case '>': case '?': case '[': case ']': case '^': case '{': case '}': case '~':
    return true;
  default:
    return false;
  }
}

bool isAsciiLetter(ushort c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(ushort c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isLetterOrDigit(ushort c)
{
  if (c < 0x80)
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
  return c != SourceBrowserLexer::endOfInput && QChar(c).isLetterOrNumber();
}

} // namespace

SourceBrowserLexer::SourceBrowserLexer(SourceBrowserLineIterator *lines, SourceBrowserEventInterface *listener,
                                       SourceBrowserContainer *root, const QStringList &commentTags)
    : lines(lines), listener(listener), root(root), tags(commentTags)
{
}

void SourceBrowserLexer::clearPendingComment()
{
  pending.clear();
  pendingFirst = pendingLast = -1;
}

void SourceBrowserLexer::advanceCharacter()
{
  if (ended) {
    current = endOfInput;
    return;
  }
  if (position < line.size()) {
    current = line.at(position++).unicode();
    return;
  }
  if (!lineFeedGiven) {
    lineFeedGiven = true;
    current = '\n';
    return;
  }
  fetchLine();
}

namespace
{
// Whether a directive line is a "#define", also written with white space
// before or after its "#" ("  #define", "# define").
bool isDefine(const QString &directive)
{
  int i = 0;
  while (i < directive.size() && directive.at(i).isSpace())
    ++i;
  if (i >= directive.size() || directive.at(i) != QLatin1Char('#'))
    return false;
  ++i;
  while (i < directive.size() && (directive.at(i) == QLatin1Char(' ') || directive.at(i) == QLatin1Char('\t')))
    ++i;
  if (!QStringView(directive).mid(i).startsWith(QLatin1String("define")))
    return false;
  i += 6;
  return i >= directive.size() || !(directive.at(i).isLetterOrNumber() || directive.at(i) == QLatin1Char('_'));
}
} // namespace

void SourceBrowserLexer::fetchLine()
{
  QString text;
  for (;;) {
    if (!lines->readLine(text)) {
      ended = true;
      current = endOfInput;
      return;
    }
    ++lineNumber;
    if (inBlockComment || !text.trimmed().startsWith(QLatin1Char('#')))
      break;
    listener->preprocessorLine(text, lineNumber - 1);
    const int directiveLine = lineNumber - 1;
    QString directive = text;
    while (text.endsWith(QLatin1Char('\\'))) {
      if (!lines->readLine(text)) {
        ended = true;
        current = endOfInput;
        if (isDefine(directive))
          recordMacro(directive);
        return;
      }
      ++lineNumber;
      directive += QStringLiteral("\n   ") + text.trimmed();
    }
    if (isDefine(directive)) {
      // The comment rule counts from the directive's first line.
      const int saved = lineNumber;
      lineNumber = directiveLine + 1;
      recordMacro(directive);
      lineNumber = saved;
    }
  }
  line = text;
  position = 0;
  if (line.isEmpty()) {
    lineFeedGiven = true;
    current = '\n';
  } else {
    lineFeedGiven = false;
    current = line.at(position++).unicode();
  }
}

void SourceBrowserLexer::recordMacro(const QString &directive)
{
  // The name follows the word "define".
  int i = int(directive.indexOf(QLatin1String("define"))) + 6;
  while (i < directive.size() && directive.at(i).isSpace())
    ++i;
  const int start = i;
  while (i < directive.size() && (directive.at(i).isLetterOrNumber() || directive.at(i) == QLatin1Char('_')))
    ++i;
  auto *macro = new SourceBrowserMacro;
  macro->name = directive.mid(start, i - start);
  macro->definition = directive;
  macro->region = region;
  const int line0 = lineNumber - 1;
  macro->declarationLine = line0;
  if (pendingLast >= 0) {
    const int distance = line0 - (pendingLast - 1);
    if (distance == 1 || distance == 2) {
      macro->comment = pending;
      clearPendingComment();
    }
  }
  root->addObject(macro);
}

void SourceBrowserLexer::pushBack(int code, const QString &text)
{
  pushed.append({code, text});
}

void SourceBrowserLexer::skipLiteral(ushort quote)
{
  // The current character is the opening quote.
  advanceCharacter();
  while (current != endOfInput && current != '\n' && current != quote) {
    if (current == '\\') {
      advanceCharacter();
      if (current == endOfInput || current == '\n')
        break;
      if (current >= '0' && current <= '9') {
        advanceCharacter();
        while (current >= '0' && current <= '9')
          advanceCharacter();
        continue;
      }
      if (current == 'x') {
        advanceCharacter();
        while (isLetterOrDigit(current))
          advanceCharacter();
        continue;
      }
    }
    advanceCharacter();
  }
  if (current == quote)
    advanceCharacter();
}

void SourceBrowserLexer::lineComment()
{
  // The current character is the second "/".
  QString tag;
  advanceCharacter();
  while (current == ' ' || current == '\t')
    advanceCharacter();
  while (current != endOfInput && current != '\n' && isLetterOrDigit(current)) {
    tag += QChar(current);
    advanceCharacter();
  }
  if (!tag.isEmpty() && tags.contains(tag))
    listener->commentTag(tag, tokenLineNumber - 1);
  while (current != endOfInput && current != '\n')
    advanceCharacter();
}

void SourceBrowserLexer::blockComment()
{
  // The current character is the "*" after "/".
  QString text;
  const int first = tokenLineNumber;
  inBlockComment = true;
  advanceCharacter();
  while (current != endOfInput) {
    if (current == '*') {
      advanceCharacter();
      if (current == '/') {
        // The character after the comment may start a directive line.
        inBlockComment = false;
        advanceCharacter();
        break;
      }
      text += QLatin1Char('*');
      continue;
    }
    text += QChar(current);
    advanceCharacter();
  }
  inBlockComment = false;
  // The line on which the comment ended (the character after it may already
  // be on the next line only when the comment closed at a line end).
  const int last = current == '\n' && position >= line.size() ? lineNumber : lineNumber;
  const QString simplified = text.simplified();
  if (simplified.startsWith(QLatin1String("!!")) || simplified.startsWith(QLatin1String("! \\overview"))) {
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char('!') || text.at(i) == QLatin1Char(' ')))
      ++i;
    document += text.mid(i);
  } else {
    pending = text;
    pendingFirst = first;
    pendingLast = last;
  }
  if (simplified.startsWith(QLatin1String("! \\region")) || simplified.startsWith(QLatin1String("! \\group"))) {
    region = simplified.section(QLatin1Char(' '), 2);
    listener->preprocessorLine(QStringLiteral("#region ") + region, last - 1);
    clearPendingComment();
  } else if (simplified.startsWith(QLatin1String("! \\endregion")) ||
             simplified.startsWith(QLatin1String("! \\endgroup"))) {
    region.clear();
    listener->preprocessorLine(QStringLiteral("#endregion"), last - 1);
    clearPendingComment();
  }
}

int SourceBrowserLexer::nextToken()
{
  if (!pushed.isEmpty()) {
    const QPair<int, QString> top = pushed.takeLast();
    if (top.first == Identifier || !top.second.isEmpty())
      identifierText = top.second;
    return top.first;
  }
  for (;;) {
    while (current != endOfInput && isSpace(current))
      advanceCharacter();
    tokenLineNumber = lineNumber;
    if (current == endOfInput)
      return End;
    const ushort c = current;
    if (isAsciiLetter(c) || c == '_') {
      if (skipping) {
        while (current != endOfInput && (isLetterOrDigit(current) || current == '_' || current == '$'))
          advanceCharacter();
        return Identifier;
      }
      QString text;
      while (current != endOfInput && (isLetterOrDigit(current) || current == '_' || current == '$')) {
        text += QChar(current);
        advanceCharacter();
      }
      if (text == QLatin1String("L") && (current == '\'' || current == '"')) {
        const ushort quote = current;
        skipLiteral(quote);
        return quote == '"' ? String : Number;
      }
      identifierText = text;
      if (text == QLatin1String("inline") || text == QLatin1String("Q_OBJECT"))
        continue;
      const auto k = keywords().constFind(text);
      return k == keywords().constEnd() ? int(Identifier) : k.value();
    }
    if (c >= '0' && c <= '9') {
      while (current != endOfInput && isLetterOrDigit(current))
        advanceCharacter();
      return Number;
    }
    if (c == '"' || c == '\'') {
      skipLiteral(c);
      return c == '"' ? String : Number;
    }
    if (c == ':') {
      advanceCharacter();
      if (current == ':') {
        advanceCharacter();
        return Scope;
      }
      return ':';
    }
    if (c == '.') {
      if (position + 1 <= line.size() && position < line.size() && line.at(position) == QLatin1Char('.')) {
        advanceCharacter();
        advanceCharacter();
        advanceCharacter();
        return Ellipsis;
      }
      advanceCharacter();
      return '.';
    }
    if (c == '/') {
      advanceCharacter();
      if (current == '/') {
        lineComment();
        continue;
      }
      if (current == '*') {
        blockComment();
        continue;
      }
      return '/';
    }
    advanceCharacter();
    if (isPunctuationToken(c))
      return c;
  }
}
