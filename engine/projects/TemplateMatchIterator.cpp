/*
 * Filters the template names by the typed text and builds one display line per hit. Names and
 * templates are read through the pointers at each call, so later changes to either show in the
 * next match.
 */
#include "TemplateMatchIterator.h"

#include "ProjectTemplates.h"
#include "PunctuationProvider.h"

TemplateMatchIterator::TemplateMatchIterator(ProjectTemplates *templates, QStringList *names)
  : templates_(templates), names_(names)
{
}

QList<MatchEntry> TemplateMatchIterator::match(const QString &text)
{
  QList<MatchEntry> entries;
  if (!names_)
    return entries;
  const QString dash = PunctuationProvider::global().dash();
  for (const QString &name : *names_) {
    XMLElement *element = templates_ ? templates_->findTemplate(name) : nullptr;
    const QString description =
        element ? ProjectTemplates::text(element, "description") : QString();
    if (find(name, text) < 0 && find(description, text) < 0)
      continue;
    MatchEntry entry;
    entry.text = name + QLatin1Char(' ') + dash + QLatin1Char(' ') + description;
    // Searched again in the assembled line, so a hit in the description is counted from the line's
    // start.
    entry.matchStart = find(entry.text, text);
    entry.matchLength = int(text.size());
    entry.name = name;
    entry.icon = QStringLiteral("project");
    entries << entry;
  }
  return entries;
}
