/*
 * Checks a Java class name in two passes, first the characters of the whole text, then the parts
 * between the dots. A bad character is refused outright, while a wrong number of parts, an empty
 * part, a keyword or a leading digit gives Intermediate, so the user can go on typing.
 */
#include "JavaClassNameValidator.h"

#include <QStringList>

namespace {
const char *const keywords[] = {
  "abstract", "boolean",    "break",      "byte",         "case",      "catch",     "char",
  "class",    "const",      "continue",   "default",      "do",        "double",    "else",
  "extends",  "final",      "finally",    "float",        "for",       "goto",      "if",
  "implements", "import",   "instanceof", "int",          "interface", "long",      "native",
  "new",      "package",    "private",    "protected",    "public",    "return",    "short",
  "static",   "super",      "switch",     "synchronized", "this",      "throw",     "throws",
  "transient", "try",       "void",       "volatile",     "while"};

bool isDecimalDigit(QChar c)
{
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

JavaClassNameValidator::JavaClassNameValidator(const QString &objectName, int mode)
  : NameValidator(objectName), mode_(mode)
{
}

bool JavaClassNameValidator::isKeyword(const QString &word)
{
  // The comparison is exact, so "Class" is not a keyword.
  for (const char *keyword : keywords)
    if (word == QLatin1String(keyword))
      return true;
  return false;
}

NameValidator::State JavaClassNameValidator::validate(QString &text, int &) const
{
  for (QChar c : text)
    if (!c.isLetter() && !isDecimalDigit(c) && c != QLatin1Char('_') && c != QLatin1Char('.'))
      return Invalid;
  // Empty parts are kept so that "a..b" or a trailing dot is caught below.
  const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
  const int count = parts.size();
  // "com.Foo" has 2 parts: it fails mode 0 and fits modes 1 and 2.
  bool fits = mode_ <= 0 ? count == 1 : mode_ == 1 ? count >= 1 : count >= 2;
  if (!fits)
    return Intermediate;
  for (const QString &part : parts) {
    if (part.isEmpty() || isKeyword(part))
      return Intermediate;
    QChar first = part.at(0);
    if (!first.isLetter() && first != QLatin1Char('_'))
      return Intermediate;
  }
  return Acceptable;
}
