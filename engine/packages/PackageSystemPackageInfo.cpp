/*
 * Derives what the rest of the program shows and decides about one support package from its
 * description and its two version numbers. The description reader fills in the texts and the
 * numeric kind, and the kind then selects the fallback wording, the labels and the fields a search
 * looks at. Status and display name are computed from the versions on request, so they follow any
 * change to them. Relations are plain pointers to other records, walked in either direction by one
 * shared routine that relies on the name-ordered insert.
 */
#include "PackageSystemPackageInfo.h"

#include "FileUtilities.h"
#include "SystemMacros.h"
#include "TextHelpers.h"

#include <QDomElement>
#include <QFileInfo>

#include <algorithm>

namespace
{
// Without a SystemMacros instance the text comes back unexpanded, so a "$(PackagesDir)" in it
// stays literal.
QString expand(const QString &text)
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros(SystemMacros::MacroMap(), text) : text;
}
} // namespace

// An empty file type means "kqq", so the name "abc" alone gives "abc.kqq"; only "kqr" marks the
// record as a solution.
PackageSystemPackageInfo::PackageSystemPackageInfo(const QString &name_, const QString &fileType) : name(name_)
{
  const QString type = fileType.isEmpty() ? QStringLiteral("kqq") : fileType;
  fileName = name + QLatin1Char('.') + type;
  isSolution = type == QLatin1String("kqr");
}

// Both versions must be known and the installed one strictly lower; equal versions, or an
// installed one that is newer, give no update.
bool PackageSystemPackageInfo::updateAvailable() const
{
  return !installedVersion.isNull() && !availableVersion.isNull() && installedVersion.compare(availableVersion) < 0;
}

PackageSystemPackageInfo::PackageStatus PackageSystemPackageInfo::status() const
{
  // Tested first because a package with an update is also installed and would otherwise be
  // reported as plain Installed.
  if (updateAvailable())
    return UpdateAvailable;
  return installedVersion.isNull() ? NotInstalled : Installed;
}

// Takes an int, so NotInstalled and any unknown value share the default text.
QString PackageSystemPackageInfo::statusText(int status)
{
  switch (status)
  {
  case Installed:
    return QStringLiteral("Installed");
  case UpdateAvailable:
    return QStringLiteral("Update Available");
  default:
    return QStringLiteral("Not Installed");
  }
}

QString PackageSystemPackageInfo::statusText() const { return statusText(status()); }

// With ambiguousOnly set, a unique title is returned bare. Otherwise the major version is added,
// the installed one taking precedence: installed 2.5 with 3.0 available ends in " v2".
QString PackageSystemPackageInfo::displayName(bool ambiguousOnly) const
{
  if (ambiguousOnly && titleUnique)
    return title;
  const VersionNumber &v = installedVersion.isNull() ? availableVersion : installedVersion;
  return title + QStringLiteral(" v") + QString::number(v.major());
}

// The numbers are those readDescriptionAttributes assigns; its 4, for an unrecognised type, lands
// in the default here and in kindName.
QString PackageSystemPackageInfo::kindText(int kind)
{
  switch (kind)
  {
  case 0:
    return QStringLiteral("CPU Support Package");
  case 1:
    return QStringLiteral("Board Support Package");
  case 2:
    return QStringLiteral("Library Package");
  case 3:
    return QStringLiteral("Core Support Package");
  default:
    return QStringLiteral("Package");
  }
}

QString PackageSystemPackageInfo::kindName(int kind)
{
  switch (kind)
  {
  case 0:
    return QStringLiteral("cpu");
  case 1:
    return QStringLiteral("board");
  case 2:
    return QStringLiteral("library");
  case 3:
    return QStringLiteral("core");
  default:
    return QStringLiteral("other");
  }
}

QString PackageSystemPackageInfo::kindText() const { return kindText(kind); }
QString PackageSystemPackageInfo::kindName() const { return kindName(kind); }

// The first section of that name wins; an unknown name gives a null string.
QString PackageSystemPackageInfo::documentationSection(const QString &sectionName) const
{
  for (const auto &section : documentationSections)
    if (section.first == sectionName)
      return section.second;
  return QString();
}

// Macros are expanded on each call, so a changed packages directory takes effect without updating
// the record.
QString PackageSystemPackageInfo::baseDirectory() const
{
  return expand(installationDirectory.isEmpty() ? QStringLiteral("$(PackagesDir)") : installationDirectory);
}

// Compares the CRC-32 of each recorded file on disk with the recorded value and returns the
// differing keys, which are relative to baseDirectory. Deleted files are not listed.
QStringList PackageSystemPackageInfo::modifiedFiles() const
{
  QStringList result;
  const QString base = baseDirectory();
  for (auto it = installedFiles.constBegin(); it != installedFiles.constEnd(); ++it)
  {
    if (it.key().endsWith(QLatin1String("_package.xml")))
      continue;
    const QString path = base + QLatin1Char('/') + it.key();
    if (!QFileInfo::exists(path))
      continue;
    unsigned crc = 0;
    // A file that exists but can't be read counts as checksum 0, so it is listed unless the
    // recorded value is 0 too.
    if (!fileCrc32(Path(path), crc))
      crc = 0;
    if (crc != it.value())
      result.append(it.key());
  }
  return result;
}

// The list must already be ordered by name, as the binary search depends on it. A null pointer or
// a name already present leaves the list unchanged, which closure detects by its size.
void PackageSystemPackageInfo::insertSorted(QList<PackageSystemPackageInfo *> &list, PackageSystemPackageInfo *p)
{
  if (!p)
    return;
  auto at = std::lower_bound(list.begin(), list.end(), p->name,
                             [](const PackageSystemPackageInfo *a, const QString &n) { return a->name < n; });
  if (at != list.end() && (*at)->name == p->name)
    return;
  list.insert(at, p);
}

// Collects everything reachable through one side of the relations, sorted by name and without this
// package. If A needs B and C and both need D, the result is B, C, D.
QList<PackageSystemPackageInfo *> PackageSystemPackageInfo::closure(bool dependenciesSide) const
{
  QList<PackageSystemPackageInfo *> result;
  QList<const PackageSystemPackageInfo *> work{this};
  while (!work.isEmpty())
  {
    const PackageSystemPackageInfo *p = work.takeLast();
    for (PackageSystemPackageInfo *q : dependenciesSide ? p->dependencies : p->dependents)
    {
      // In a cycle the walk can come back to the starting package, which must not be listed as its
      // own relation.
      if (q == this)
        continue;
      const int before = int(result.size());
      insertSorted(result, q);
      // Only a newly inserted package is queued, so the result doubles as the visited set and
      // cycles come to an end.
      if (result.size() != before)
        work.append(q);
    }
  }
  return result;
}

QList<PackageSystemPackageInfo *> PackageSystemPackageInfo::allDependencies() const { return closure(true); }
QList<PackageSystemPackageInfo *> PackageSystemPackageInfo::allDependents() const { return closure(false); }

void PackageSystemPackageInfo::readDescriptionAttributes(const QDomElement &e)
{
  auto attr = [&e](const char *n) { return e.attribute(QLatin1String(n)); };
  // The texts come from downloaded descriptions and go into rich text:
  // they are kept as escaped HTML.
  auto text = [&attr](const char *n) { return escapeHtml(attr(n)); };
  title = text("title");
  description = text("description");
  cpuManufacturer = text("cpu_manufacturer");
  cpuName = text("cpu_name");
  cpuFamily = text("cpu_family");
  boardManufacturer = text("board_manufacturer");
  boardName = text("board_name");
  badge = attr("badge");
  // These fallbacks must run before the title and description are composed, since both use the
  // manufacturer and CPU name.
  if (boardManufacturer.isEmpty())
    boardManufacturer = cpuManufacturer;
  if (cpuName.isEmpty())
    cpuName = cpuFamily;
  const QString type = attr("type");
  // Without a type, a board name decides: present means board (1), absent means CPU (0).
  if (type.isEmpty())
    kind = boardName.isEmpty() ? 0 : 1;
  else if (type == QLatin1String("cpu"))
    kind = 0;
  else if (type == QLatin1String("board"))
    kind = 1;
  else if (type == QLatin1String("library"))
    kind = 2;
  else if (type == QLatin1String("core"))
    kind = 3;
  else
    kind = 4;
  // Only CPU and board packages get a composed title; other kinds keep an empty one. A board named
  // "Eval" and one named "Eval Board" both end in "Eval Board Support Package", as the word isn't
  // repeated.
  if (title.isEmpty())
  {
    if (kind == 0)
      title = cpuManufacturer + QLatin1Char(' ') + cpuName + QStringLiteral(" CPU Support Package");
    else if (kind == 1)
      title = boardManufacturer + QLatin1Char(' ') + boardName +
              (boardName.endsWith(QLatin1String("board"), Qt::CaseInsensitive) ? QStringLiteral(" Support Package")
                                                                                 : QStringLiteral(" Board Support Package"));
  }
  // The names inserted here are already escaped, so the bold tags are the only formatting and the
  // result must not be escaped again.
  if (description.isEmpty())
  {
    if (kind == 0)
      description = QStringLiteral("This package contains project templates and system files for the <b>") +
                    cpuManufacturer + QLatin1Char(' ') + cpuName + QStringLiteral("</b>.");
    else if (kind == 1)
      description =
          QStringLiteral("This package contains project templates, system files and example programs for the <b>") +
          boardManufacturer + QLatin1Char(' ') + boardName + QStringLiteral("</b>.");
  }
  author = text("author");
  keywords = attr("keywords").split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Ignores case and matches parts of fields, except that a keyword must equal the whole lowercased
// word. An empty word matches every package.
bool PackageSystemPackageInfo::matchesWord(const QString &word) const
{
  auto has = [&word](const QString &field) { return field.contains(word, Qt::CaseInsensitive); };
  // The title is stored escaped, so it is unescaped to let a typed "&" match.
  if (has(unescapeHtml(title)) || has(name) || keywords.contains(word.toLower()) || has(releaseNotes))
    return true;
  if (kind == 1 && (has(boardName) || has(boardManufacturer)))
    return true;
  // Board packages are found by their CPU too; for the remaining kinds these fields are ignored.
  if ((kind == 0 || kind == 1) && (has(cpuName) || has(cpuManufacturer) || has(cpuFamily)))
    return true;
  for (const auto &section : documentationSections)
    if (has(section.second))
      return true;
  // Matches from the start of the word only: "leg" finds legacy packages, "gacy" doesn't.
  return isLegacy() && QStringLiteral("legacy").startsWith(word, Qt::CaseInsensitive);
}
