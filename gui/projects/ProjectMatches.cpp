/*
 * Turns the entries that the project model's match iterators give for a typed text into plain
 * ProjectMatchRow values. Each call builds an iterator, asks it once and copies the entries in
 * their order, so nothing here keeps state and the rows outlive the iterator.
 */
#include "ProjectMatches.h"

#include "ConfigurationIterator.h"
#include "ProjectIterator.h"
#include "TemplateMatchIterator.h"

namespace {

// The rows of a list of match entries, in their order.
template <class Entries> QList<ProjectMatchRow> rowsFrom(const Entries &entries)
{
  QList<ProjectMatchRow> rows;
  for (const auto &entry : entries) {
    ProjectMatchRow row;
    row.text = entry.text;
    row.key = entry.key;
    row.name = entry.name;
    row.note = entry.note;
    row.icon = entry.icon;
    row.matchStart = entry.matchStart;
    row.matchLength = entry.matchLength;
    rows << row;
  }
  return rows;
}

// The caller names Iterator and the compiler deduces Source, so this fits iterators built from a
// system and a callback. templates() builds its iterator from other arguments and so calls
// rowsFrom itself.
template <class Iterator, class Source>
QList<ProjectMatchRow> rowsOf(ProjectSystem *system, const Source &source, const QString &text)
{
  Iterator iterator(system, source);
  return rowsFrom(iterator.match(text));
}

} // namespace

QList<ProjectMatchRow> ProjectMatches::projects(ProjectSystem *system,
                                                const std::function<QString()> &activeProjectKey, const QString &text)
{
  return rowsOf<ProjectIterator>(system, activeProjectKey, text);
}

QList<ProjectMatchRow> ProjectMatches::configurations(ProjectSystem *system,
                                                      const std::function<ProjectElement *()> &activeProject,
                                                      const QString &text)
{
  return rowsOf<ConfigurationIterator>(system, activeProject, text);
}

QList<ProjectMatchRow> ProjectMatches::templates(ProjectTemplates *templates, QStringList *names, const QString &text)
{
  TemplateMatchIterator iterator(templates, names);
  return rowsFrom(iterator.match(text));
}
