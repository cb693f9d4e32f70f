#include "TitleItemWithButtons.h"

#include <QHeaderView>
#include <QTreeWidget>

TitleItemWithButtons::TitleItemWithButtons(QTreeWidget *parent, const QStringList &texts)
    : TolmListViewItem(parent, texts) {
  setItemStyle(Title);
  setExpanded(true);
}

TitleItemWithButtons::~TitleItemWithButtons() {
  for (const QPointer<QWidget> &b : buttons_)
    delete b.data();
}

void TitleItemWithButtons::addButton(QWidget *button) {
  if (button)
    buttons_ << button;
}

void TitleItemWithButtons::placeButtons() {
  QTreeWidget *list = treeWidget();
  if (!list || buttons_.isEmpty())
    return;
  const QRect row = list->visualItemRect(this);
  const QHeaderView *header = list->header();
  const int last = header->logicalIndex(header->count() - 1);
  const int X = header->sectionViewportPosition(last) + header->sectionSize(last);
  int b = 0;
  for (const QPointer<QWidget> &button : buttons_)
    if (button)
      b = qMax(b, button->height());
  // Each button ends 4 pixels left of where the one before begins.
  int left = X - 3;
  const int y = row.bottom() - b - 2;
  for (const QPointer<QWidget> &button : buttons_) {
    if (!button)
      continue;
    left -= 4 + button->width();
    button->move(left, y);
    button->show();
  }
}

void TitleItemWithButtons::paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                                     int alignment) {
  TolmListViewItem::paintCell(painter, palette, column, width, alignment);
  QTreeWidget *list = treeWidget();
  if (list && column == list->header()->logicalIndex(list->header()->count() - 1))
    placeButtons();
}
