#include "SourceNavigatorModel.h"

#include "ClangInterface.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

int SourceNavigatorModel::categoryOf(int cursorKind)
{
  switch (cursorKind) {
  case 8:
  case 21:
  case 24:
  case 25:
  case 26:
  case 30:
    return Functions;
  case 9:
    return Variables;
  case 4:
    return Classes;
  case 20:
    return Typedefs;
  default:
    return -1;
  }
}

QString SourceNavigatorModel::categoryName(int category)
{
  static const char *const names[] = {"Functions", "Variables", "Classes", "Typedefs"};
  return category >= 0 && category < 4 ? QString::fromLatin1(names[category]) : QString();
}

int SourceNavigatorModel::diagnosticKind(int severity)
{
  switch (severity) {
  case 1:
    return 2;
  case 2:
    return 3;
  case 3:
    return 4;
  case 4:
    return 5;
  default:
    return 0;
  }
}

bool SourceNavigatorModel::index(ClangInterface *bridge, const QList<ClangNavigator::ProjectSource> &sources,
                                 const std::function<bool()> &stop)
{
  entries_.clear();
  log_.clear();
  reports_.clear();
  if (!bridge)
    return false;
  std::vector<Entry> all;
  for (const ClangNavigator::ProjectSource &source : sources) {
    const ClangTranslationUnit unit = bridge->parse(0, {}, source.arguments, true, false);
    ParseReport report;
    report.path = source.path;
    report.arguments = source.arguments;
    if (!unit) {
      log_ << QStringLiteral("Parsing %1: Parsing failed").arg(source.path);
      report.failed = true;
      reports_.push_back(std::move(report));
      continue;
    }
    // Relative names are relative to the directory the source is parsed in.
    QString directory = QFileInfo(source.path).absolutePath();
    for (const QString &argument : source.arguments)
      if (argument.startsWith(QLatin1String("-working-directory=")))
        directory = argument.mid(int(qstrlen("-working-directory=")));
    bridge->beginDiagnostics(unit);
    while (const ClangDiagnostic *d = bridge->nextDiagnostic()) {
      log_ << QStringLiteral("%1:%2:%3: %4").arg(d->fileName).arg(d->line).arg(d->column).arg(d->message);
      Diagnostic diagnostic;
      diagnostic.file = d->fileName.isEmpty() || QDir::isAbsolutePath(d->fileName)
                            ? d->fileName
                            : directory + QLatin1Char('/') + d->fileName;
      diagnostic.line = d->line;
      diagnostic.column = d->column;
      diagnostic.message = d->message;
      diagnostic.kind = diagnosticKind(d->severity);
      report.diagnostics.push_back(std::move(diagnostic));
    }
    if (!report.diagnostics.empty())
      reports_.push_back(std::move(report));
    bridge->findDeclarations(unit, false);
    while (const ClangDeclaration *d = bridge->nextDeclaration()) {
      const int category = categoryOf(d->cursorKind);
      if (category < 0)
        continue;
      Entry e;
      e.category = category;
      e.usr = d->usr;
      e.displayName = d->displayName;
      e.location = {d->fileName, d->line - 1, d->column - 1};
      e.isDefinition = d->isDefinition;
      all.push_back(e);
    }
    bridge->disposeTranslationUnit(unit);
    if (stop && stop()) {
      entries_.clear();
      return true;
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.usr < b.usr; });
  for (size_t i = 0; i < all.size();) {
    size_t j = i;
    const Entry *chosen = &all[i];
    const Entry *definition = nullptr;
    for (; j < all.size() && all[j].usr == all[i].usr; ++j)
      if (all[j].isDefinition)
        definition = &all[j];
    entries_.push_back(definition ? *definition : *chosen);
    i = j;
  }
  return true;
}

std::vector<const SourceNavigatorModel::Entry *> SourceNavigatorModel::matching(const QString &filter,
                                                                                std::vector<int> *starts) const
{
  const QString text = filter.trimmed().toLower();
  std::vector<const Entry *> list;
  for (const Entry &e : entries_) {
    const int at = text.isEmpty() ? 0 : e.displayName.section(QLatin1Char('('), 0, 0).toLower().indexOf(text);
    if (at < 0)
      continue;
    list.push_back(&e);
    if (starts)
      starts->push_back(text.isEmpty() ? -1 : at);
  }
  return list;
}

std::vector<SourceNavigatorModel::Location>
SourceNavigatorModel::references(ClangInterface *bridge, const QList<ClangNavigator::ProjectSource> &sources,
                                 const QString &usr)
{
  std::set<Location> found;
  if (!bridge)
    return {};
  for (const ClangNavigator::ProjectSource &source : sources) {
    const ClangTranslationUnit unit = bridge->parse(0, {}, source.arguments, true, false);
    if (!unit)
      continue;
    bridge->findReferences(unit, usr.toUtf8());
    while (const ClangLocation *l = bridge->nextLocation())
      found.insert({l->fileName, l->line - 1, l->column - 1});
    bridge->disposeTranslationUnit(unit);
  }
  return std::vector<Location>(found.begin(), found.end());
}
