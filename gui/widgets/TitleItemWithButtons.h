#pragma once
// A title row with small buttons at the right end of the row (for example
// "add" and "remove" of a group of windows).  The owner creates the buttons
// as children of the list's viewport and hands them over.

#include "TolmListViewItem.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class TitleItemWithButtons : public TolmListViewItem {
public:
  explicit TitleItemWithButtons(QTreeWidget *parent, const QStringList &texts = QStringList());
  ~TitleItemWithButtons() override;
  // Takes the button over.
  void addButton(QWidget *button);
  const QList<QPointer<QWidget>> &buttons() const { return buttons_; }
  // Moves the buttons to the right end of the row, right to left in list
  // order, 4 pixels apart.
  void placeButtons();
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  QList<QPointer<QWidget>> buttons_;
};
