#pragma once
// Runs the project properties dialog for a node as the Project Explorer
// does: OK keeps the edits (they are already in the project) and reports
// the node changed; Cancel, when something was changed meanwhile, asks
// whether to forget the changes and rolls the project back on "Yes".

#include <functional>

class ProjectElement;
class PropertyListDialog;
class QWidget;

class ProjectPropertiesRun
{
public:
  // True when the dialog was accepted.
  static bool run(QWidget *parent, ProjectElement *node);
  // How the dialog is run (tests answer it); returns the previous one.
  typedef std::function<int(PropertyListDialog *)> DialogRunner;
  static DialogRunner setDialogRunner(DialogRunner runner);
};
