#pragma once
// The rows of the project and build-configuration choosers, read from the
// project model's match iterators.  Kept apart from the widgets' match
// source so that neither side sees the other's iterator class.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectElement;
class ProjectSystem;
class ProjectTemplates;

struct ProjectMatchRow
{
  QString text;  // as shown
  QString key;   // the project's key in the solution; empty for configurations
  QString name;  // a template's name; empty otherwise
  QString note;  // "Active" for the active project
  QString icon;  // "project" or "configuration"
  int matchStart = -1;
  int matchLength = 0;
};

namespace ProjectMatches {
// The solution's projects whose names hold the text (ignoring case).
QList<ProjectMatchRow> projects(ProjectSystem *system, const std::function<QString()> &activeProjectKey,
                                const QString &text);
// The public build configurations of the active project's solution.
QList<ProjectMatchRow> configurations(ProjectSystem *system, const std::function<ProjectElement *()> &activeProject,
                                      const QString &text);
// The named templates whose name or description holds the text (ignoring
// case), each line the name, a dash and the description.
QList<ProjectMatchRow> templates(ProjectTemplates *templates, QStringList *names, const QString &text);
} // namespace ProjectMatches
