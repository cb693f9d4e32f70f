/*
 * Rewrites section directives one line at a time and passes every other line through unchanged.
 * rename splits the listing and sends each line to renameLine, which looks up the directive or
 * section name in kDefaults. The index found selects the replacement in names_ and the attributes
 * in kFlags, so the three arrays must keep the same order. The constructor takes the names
 * unchecked, so main runs isValidName on them first.
 */
#include "SectionRenamer.h"

#include <QStringList>

namespace {

const char *const kDefaults[4] = {".text", ".data", ".bss", ".rodata"};
const char *const kFlags[4] = {"\"ax\",%progbits", "\"aw\",%progbits", "\"aw\",%nobits", "\"a\",%progbits"};

int defaultIndex(const QString &name)
{
  for (int i = 0; i < 4; ++i)
    if (name == QLatin1String(kDefaults[i]))
      return i;
  return -1;
}

} // namespace

SectionRenamer::SectionRenamer(const QString &code, const QString &data, const QString &zeroed,
                               const QString &constant)
  : names_{code, data, zeroed, constant}
{
}

bool SectionRenamer::isValidName(const QString &name)
{
  if (name.isEmpty())
    return false;
  // isLetterOrNumber also accepts letters outside ASCII, so the limit of 127 is what turns away a
  // name such as ".ä".
  for (QChar c : name)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('$')) ||
        c.unicode() > 127)
      return false;
  return true;
}

QString SectionRenamer::renameLine(const QString &line) const
{
  // Split off the leading blanks and the directive.
  int i = 0;
  while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
    ++i;
  const QString indent = line.left(i);
  int end = i;
  while (end < line.size() && !line[end].isSpace())
    ++end;
  const QString directive = line.mid(i, end - i);
  const QString rest = line.mid(end).trimmed();

  // ".text", ".data", ".bss", optionally with a subsection number.
  int index = defaultIndex(directive);
  // Index 3, ".rodata", is left out here because it is renamed only as the operand of .section or
  // .pushsection.
  if (index >= 0 && index < 3) {
    if (names_[index] == QLatin1String(kDefaults[index]))
      return line;
    QString out = indent + QLatin1String(".section\t") + names_[index] + QLatin1Char(',') + QLatin1String(kFlags[index]);
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('@')))
      out += QLatin1Char('\n') + indent + QLatin1String(".subsection\t") + rest;
    return out;
  }
  if (directive != QLatin1String(".section") && directive != QLatin1String(".pushsection"))
    return line;
  // ".section NAME[,flags...]"
  int comma = rest.indexOf(QLatin1Char(','));
  const QString name = (comma < 0 ? rest : rest.left(comma)).trimmed();
  const QString tail = comma < 0 ? QString() : rest.mid(comma);
  index = defaultIndex(name);
  if (index < 0 || names_[index] == QLatin1String(kDefaults[index]))
    return line;
  // tail keeps its leading comma. With no tail the attributes are written out, since the assembler
  // presumes them only for names it knows.
  return indent + directive + QLatin1Char('\t') + names_[index] +
         (tail.isEmpty() ? QLatin1Char(',') + QLatin1String(kFlags[index]) : tail);
}

QString SectionRenamer::rename(const QString &listing) const
{
  QStringList lines = listing.split(QLatin1Char('\n'));
  for (QString &line : lines)
    line = renameLine(line);
  return lines.join(QLatin1Char('\n'));
}
