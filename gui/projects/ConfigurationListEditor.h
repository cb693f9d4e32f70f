#pragma once
// The common part of the two editors that check build configurations in a
// list: the "Configuration" list (checkable rows, a disabled "(None)" row
// when nothing can be chosen), toggling a row by double-click or Space,
// and the checked rows' names joined with ";" as the result.

#include "PropertyEditor.h"

class ProjectElement;
class QTreeWidgetItem;
class TolmListView;

class ConfigurationListEditor : public PropertyEditor
{
  Q_OBJECT
public:
  ConfigurationListEditor(QWidget *parent, const QString &name, const QString &caption,
                          const QString &listHeading);
  ~ConfigurationListEditor() override;

  void load(PropertyValue *value) override;
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TolmListView *configurationList() const { return list_; }
  ProjectElement *node() const { return node_; }
  QString configuration() const { return configuration_; }
  // The texts of the rows, in list order, and of the checked ones.
  QStringList rowTexts() const;
  QStringList checkedRows() const;

public slots:
  // Toggles the check mark of an enabled checkable row.
  void doubleClicked(QTreeWidgetItem *item);

protected:
  // Fills the cleared list.
  virtual void fillList() = 0;
  void addRow(const QString &text, bool checked);
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void refreshList();

  QString caption_, listHeading_;
  ProjectElement *node_ = nullptr;
  QString configuration_;
  TolmListView *list_ = nullptr;
  bool built_ = false;
};
