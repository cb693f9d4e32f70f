#pragma once
// The editor of a project's "project_dependencies": the projects it builds
// after, checked and in build order (Move Up / Move Down), then the other
// projects of the solution unchecked; a project that depends on the edited
// one, directly or through others, is shown "(would cause cycle)" and
// can't be checked.

#include "PropertyEditor.h"

class ProjectElement;
class QPushButton;
class QTreeWidgetItem;
class TolmListView;

class ProjectDependencyEditor : public PropertyEditor
{
  Q_OBJECT
public:
  explicit ProjectDependencyEditor(QWidget *parent = nullptr);
  ~ProjectDependencyEditor() override;

  void load(PropertyValue *value) override;
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TolmListView *dependencyList() const { return list_; }

public slots:
  void buildEarlier();
  void buildLater();
  void updateButtons();
  // Toggles the check mark of an enabled row (also Space).
  void doubleClicked(QTreeWidgetItem *item);

protected:
  // Space toggles, Alt+Up and Alt+Down move the current row.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void refreshList();
  void swapWith(int offset);

  ProjectElement *node_ = nullptr;
  QString configuration_;
  TolmListView *list_ = nullptr;
  QPushButton *up_ = nullptr, *down_ = nullptr;
  bool built_ = false;
};

// Installs the project system's editors as the property windows' dedicated
// editors.
void installProjectPropertyEditors();
