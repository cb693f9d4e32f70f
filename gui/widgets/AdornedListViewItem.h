#pragma once
// A list row that carries in-place editors over its second column while it
// is the row being edited: a drop-down or "..." button, a line edit, and a
// drop-down choice list whose mouse and keyboard rules close it.  What a
// value means belongs to the subclasses (setValue, editProperty).

#include "TolmListViewItem.h"

#include <QObject>
#include <QPointer>

#include "TolmListBox.h"

#include <QToolButton>

#include "TargetSelectionWidget.h"

class PropertyClass;

class AdornedListViewItem : public QObject, public TolmListViewItem {
  Q_OBJECT
public:
  AdornedListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const QStringList &texts = QStringList());
  AdornedListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts = QStringList());
  explicit AdornedListViewItem(QTreeWidgetItem *parent, const QStringList &texts = QStringList());
  ~AdornedListViewItem() override;

  virtual void createAdornments();
  virtual void removeAdornments();
  virtual void focusEditor();
  virtual void showChoiceList(const QStringList &choices, int current);
  // The target chooser of the property's value list, grouped by its display
  // labels, narrowed to and selecting the current value.
  virtual void showTargetChooser(const PropertyClass *property, const QString &current);
  virtual void createDropDownButton();
  virtual void createLineEdit();
  virtual void createEllipsisButton();
  virtual void createLineEditWithButton();
  virtual void placeAdornments();
  void removeEditor();
  void removeTargetChooser();
  TargetSelectionWidget *targetChooser() const { return chooser_; }

  QToolButton *editButton() const { return button_; }
  QWidget *editor() const { return editor_; }
  TolmListBox *choiceList() const { return choices_; }
  bool swallowsNextPress() const { return swallow_; }

  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

public slots:
  virtual void setValue();
  // A choice of the list or a text of the line edit; the base calls setValue().
  virtual void setValue(const QString &text);
  virtual void editProperty();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *listWidget() const;
  bool inside_ = false;
  bool swallow_ = false;
  QPointer<QToolButton> button_;
  QPointer<QWidget> editor_;
  QPointer<TolmListBox> choices_;
  QPointer<TargetSelectionWidget> chooser_;
};
