#include "PropertyCheck.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "XMLElement.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Edits (insertions, deletions, substitutions) between two names.
int distance(const QString &a, const QString &b)
{
  std::vector<int> row(size_t(b.size()) + 1);
  for (int j = 0; j <= b.size(); ++j)
    row[size_t(j)] = j;
  for (int i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = i;
    for (int j = 1; j <= b.size(); ++j) {
      const int above = row[size_t(j)];
      row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[size_t(b.size())];
}

// The file's text and where each line starts, to find the line of an
// attribute in an element that spans several.
struct Source
{
  QByteArray text;
  std::vector<int> lineStarts{0};

  explicit Source(const QString &fileName)
  {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
      text = file.readAll();
    for (int i = 0; i < text.size(); ++i)
      if (text[i] == '\n')
        lineStarts.push_back(i + 1);
  }
  // The 1-based line of the attribute in the start tag at line and column
  // (both from 0), or the tag's own line.
  int lineOf(int line, int column, const char *attribute) const
  {
    if (line < 0 || size_t(line) >= lineStarts.size())
      return line + 1;
    const int start = lineStarts[size_t(line)] + column;
    const int end = text.indexOf('>', start);
    const QByteArray name = QByteArray(" ") + attribute;
    for (int at = text.indexOf(name, start); at >= 0 && (end < 0 || at < end); at = text.indexOf(name, at + 1)) {
      int after = at + int(name.size());
      while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\r' || text[after] == '\n'))
        ++after;
      if (after < text.size() && text[after] == '=') {
        // The line holding the attribute's first character.
        const int pos = at + 1;
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), pos) - lineStarts.begin());
      }
    }
    return line + 1;
  }
};

void check(const ProjectSystem &system, const XMLNode *node, const QString &fileName, const QStringList &names,
           const Source &source, QStringList &out)
{
  for (const XMLNode *n = node; n; n = n->nextSibling) {
    const auto *element = dynamic_cast<const XMLElement *>(n);
    if (!element)
      continue;
    if (element->tagName && std::strcmp(element->tagName, "configuration") == 0) {
      for (const XMLAttribute *a = element->attributes().first; a; a = a->next) {
        const QString place = fileName + QLatin1Char(':') +
                              QString::number(source.lineOf(element->line, element->column, a->name)) +
                              QStringLiteral(": warning: ");
        const QString name = QString::fromUtf8(a->name);
        const QString value = QString::fromUtf8(a->value ? a->value : "");
        if (name == QLatin1String("Name") || name == QLatin1String("inherited_configurations"))
          continue;
        const PropertyClass *c = system.propertyClass(name);
        if (!c) {
          QString nearest;
          int best = 1 << 30;
          for (const QString &known : names) {
            const int d = distance(name, known);
            if (d < best) {
              best = d;
              nearest = known;
            }
          }
          // A name far from every known one is named without a guess.
          out << place + QStringLiteral("unknown property ") + name +
                   (!nearest.isEmpty() && best <= std::max(3, int(name.size()) / 4)
                      ? QStringLiteral(" (did you mean ") + nearest + QStringLiteral("?)")
                      : QString());
          continue;
        }
        if (c->type() != PropertyClass::Enumeration && c->type() != PropertyClass::Boolean)
          continue;
        // A value made by a macro is known only when it is expanded.
        if (value.contains(QLatin1String("$(")))
          continue;
        const QStringList values = c->enumerates();
        if (!values.isEmpty() && !values.contains(value))
          out << place + QStringLiteral("property ") + name + QStringLiteral(" has no value \"") + value +
                   QStringLiteral("\" (valid values: ") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
      }
    }
    check(system, n->firstChild, fileName, names, source, out);
  }
}

} // namespace

QStringList propertyWarnings(const ProjectSystem &system, const ProjectElement *solution, const QString &fileName)
{
  QStringList out;
  if (!solution)
    return out;
  const Source source(fileName);
  check(system, solution, fileName, system.propertyClassNames(), source, out);
  return out;
}
