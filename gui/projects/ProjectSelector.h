#pragma once
// The type-to-narrow chooser of the loaded solution's projects ("Search
// Projects").  Choosing a row closes the chooser (and the menu holding it)
// and reports the project.

#include "ChoiceNarrowingWidget.h"

#include <functional>

class ProjectElement;
class ProjectSystem;

class ProjectSelector : public ChoiceNarrowingWidget
{
  Q_OBJECT
public:
  // activeProjectKey names the project noted "Active" (may be empty).
  ProjectSelector(ProjectSystem *system, std::function<QString()> activeProjectKey, QWidget *parent,
                  bool popup = true);

  // The current row's match; an empty one with position -1 without a row.
  MatchData currentMatch() const;
  void itemClicked(QListWidgetItem *item) override;

signals:
  // The project's key in the solution (its name; "name(sub-solution)"
  // for a project of a linked solution).
  void projectSelected(const QString &key);
};
