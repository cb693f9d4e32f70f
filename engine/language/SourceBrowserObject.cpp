#include "SourceBrowserObject.h"

#include "SourceBrowserContainer.h"

SourceBrowserObject::~SourceBrowserObject() = default;

QString SourceBrowserObject::text(int) const
{
  return name;
}

bool SourceBrowserObject::matches(const SourceBrowserObject *) const
{
  return false;
}

QString SourceBrowserObject::qualifiedName() const
{
  return scope.isEmpty() ? name : scope + QLatin1Char('.') + name;
}

QString sourceBrowserDeclaratorText(const QString &type, int namePosition, const QString &name, bool argument,
                                    int flags)
{
  const bool inside = namePosition >= 0 && namePosition <= type.size();
  QString s = inside ? type.left(namePosition) : type + QLatin1Char(' ');
  if (argument && (s.endsWith(QLatin1String("* ")) || s.endsWith(QLatin1String("& "))))
    s.chop(1);
  if (!name.isEmpty()) {
    QString n = name;
    if (argument && (flags & 0x10) && n.startsWith(QLatin1String("__")))
      n = n.mid(2);
    s += n;
  }
  if (inside)
    s += type.mid(namePosition);
  if (argument)
    return s.simplified();
  static const char *const replacements[][2] = {{"( * ", "(*"}, {"( *", "(*"}, {"* )", "*)"}, {" * ", " *"},
                                                {"()", "(void)"}, {" )", ")"},    {"( ", "("}};
  for (const auto &r : replacements)
    s.replace(QLatin1String(r[0]), QLatin1String(r[1]));
  while (s.contains(QLatin1String(" ,")))
    s.replace(QLatin1String(" ,"), QLatin1String(","));
  return s;
}

QString SourceBrowserArgument::text(int flags) const
{
  return sourceBrowserDeclaratorText(type, namePosition, name, true, flags);
}

QString SourceBrowserVariable::text(int flags) const
{
  const QString s = sourceBrowserDeclaratorText(type, namePosition, name, false, flags);
  return kind == Typedef ? QStringLiteral("typedef ") + s : s;
}

bool SourceBrowserVariable::matches(const SourceBrowserObject *other) const
{
  return other && (other->kind == Variable || other->kind == Typedef) && other->name == name;
}

QString SourceBrowserMethod::text(int flags) const
{
  QString s;
  if (flags & 1) {
    s = type;
    if (flags & 8)
      s += QLatin1Char('\n');
    else if (!type.endsWith(QLatin1Char('*')))
      s += QLatin1Char(' ');
  }
  s += name;
  if (!(flags & 2))
    s += QChar(0x00a0);
  s += QLatin1Char('(');
  int indent = 0;
  for (int i = 0; i < arguments.size(); ++i) {
    if (i == 0)
      indent = int(s.size());
    else if (flags & 4)
      s += QStringLiteral(",\n") + QString(indent, QLatin1Char(' '));
    else
      s += QStringLiteral(", ");
    s += arguments[i].text(flags);
  }
  s += QLatin1Char(')');
  s.replace(QLatin1String("* "), QLatin1String("*"));
  s.replace(QLatin1String("& "), QLatin1String("&"));
  s.replace(QLatin1String(" )"), QLatin1String(")"));
  s.replace(QLatin1String("( "), QLatin1String("("));
  s.replace(QLatin1String(" ,"), QLatin1String(","));
  s.replace(QChar(0x00a0), QLatin1Char(' '));
  s.replace(QLatin1String("()"), QLatin1String("(void)"));
  return s;
}

bool SourceBrowserMethod::matches(const SourceBrowserObject *other) const
{
  if (!other || other->kind != Function || other->name != name)
    return false;
  const auto *m = static_cast<const SourceBrowserMethod *>(other);
  if (m->arguments.size() != arguments.size())
    return false;
  for (int i = 0; i < arguments.size(); ++i)
    if (arguments[i].type != m->arguments[i].type)
      return false;
  return true;
}

QString SourceBrowserEnum::text(int) const
{
  return QStringLiteral("typedef enum {\n  ") + values.join(QStringLiteral(",\n  ")) + QStringLiteral("\n} ") + name;
}
