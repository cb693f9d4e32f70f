#include "AdornedListViewItem.h"

#include "PropertyClass.h"
#include "TargetSelectionWidget.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
QPixmap dropDownPixmap() {
  QImage image(10, 3, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon({QPoint(2, 0), QPoint(8, 0), QPoint(5, 3)}));
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap ellipsisPixmap() {
  QImage image(10, 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int dot = 0; dot < 3; ++dot)
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y)
        image.setPixel(dot * 4 + x, y, qRgba(0, 0, 0, 255));
  return QPixmap::fromImage(image);
}
}  // namespace

AdornedListViewItem::AdornedListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const QStringList &texts)
    : QObject(nullptr), TolmListViewItem(parent, after, texts) {}
AdornedListViewItem::AdornedListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts)
    : QObject(nullptr), TolmListViewItem(parent, after, texts) {}
AdornedListViewItem::AdornedListViewItem(QTreeWidgetItem *parent, const QStringList &texts)
    : QObject(nullptr), TolmListViewItem(parent, texts) {}

AdornedListViewItem::~AdornedListViewItem() {
  removeAdornments();
  removeEditor();
  removeTargetChooser();
}

QWidget *AdornedListViewItem::listWidget() const {
  QTreeWidget *list = treeWidget();
  return list ? list->viewport() : nullptr;
}

void AdornedListViewItem::createAdornments() {}

void AdornedListViewItem::removeAdornments() {
  if (button_)
    button_->deleteLater();
  if (editor_)
    editor_->deleteLater();
  button_ = nullptr;
  editor_ = nullptr;
}

void AdornedListViewItem::focusEditor() {
  if (editor_)
    editor_->setFocus();
}

void AdornedListViewItem::setValue() {}
void AdornedListViewItem::setValue(const QString &) { setValue(); }
void AdornedListViewItem::editProperty() {}

void AdornedListViewItem::createDropDownButton() {
  auto *b = new QToolButton(listWidget());
  b->setObjectName(QStringLiteral("edit-toolbutton:flat"));
  b->setIcon(QIcon(dropDownPixmap()));
  b->setIconSize(QSize(10, 3));
  b->setFixedSize(14, 14);
  b->installEventFilter(this);
  connect(b, &QToolButton::pressed, this, [this] { editProperty(); });
  button_ = b;
}

void AdornedListViewItem::createEllipsisButton() {
  auto *b = new QToolButton(listWidget());
  b->setObjectName(QStringLiteral("edit-toolbutton:flat"));
  b->setIcon(QIcon(ellipsisPixmap()));
  b->setIconSize(QSize(10, 2));
  b->setFixedSize(14, 14);
  connect(b, &QToolButton::clicked, this, [this] { editProperty(); });
  button_ = b;
}

void AdornedListViewItem::createLineEdit() {
  auto *e = new TolmLineEdit(listWidget(), QStringLiteral("edit-lineedit:flat"));
  e->setFocusPolicy(Qt::ClickFocus);
  e->setFrame(false);
  editor_ = e;
}

void AdornedListViewItem::createLineEditWithButton() {
  auto *e = new TolmLineEdit(listWidget(), QStringLiteral("edit-lineedit:flat"));
  e->setFrame(false);
  connect(e, &QLineEdit::textChanged, this, [this](const QString &text) { setValue(text); });
  editor_ = e;
  createEllipsisButton();
}

void AdornedListViewItem::placeAdornments() {
  QTreeWidget *list = treeWidget();
  if (!list || (!editor_ && !button_))
    return;
  QRect row = list->visualItemRect(this);
  QHeaderView *header = list->header();
  const int left = header->sectionViewportPosition(1);
  const int width = header->sectionSize(1);
  if (editor_) {
    editor_->setFixedSize(qMax(1, width - 1), qMax(1, row.height() - 1));
    editor_->move(left + 1, row.top());
    editor_->show();
  }
  if (button_) {
    const int side = qMax(1, row.height() - 3);
    button_->setFixedSize(side, side);
    button_->move(left + width - 1 - side, row.top() + 1);
    button_->show();
    button_->raise();
  }
}

void AdornedListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                                    int alignment) {
  TolmListViewItem::paintCell(painter, palette, column, width, alignment);
}

void AdornedListViewItem::showChoiceList(const QStringList &choices, int current) {
  QTreeWidget *list = treeWidget();
  if (!list)
    return;
  removeEditor();
  inside_ = false;
  auto *box = new TolmListBox(0, list, QStringLiteral("choice-list"), Qt::Popup);
  box->installEventFilter(this);
  box->viewport()->installEventFilter(this);
  box->addItems(choices);
  box->setCurrentRow(current);
  QHeaderView *header = list->header();
  box->setFixedWidth(header->sectionSize(1) + 1);
  const QRect row = list->visualItemRect(this);
  const QPoint corner(header->sectionViewportPosition(1), row.bottom());
  box->move(list->viewport()->mapToGlobal(corner));
  box->setFrameStyle(QFrame::Box | QFrame::Plain);
  box->setLineWidth(1);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box->setMouseTracking(true);
  const int rows = qMin(int(choices.size()), 12);
  box->setFixedHeight(qMax(1, rows) * qMax(1, box->sizeHintForRow(0)) + 2);
  connect(box, &TolmListBox::selected, this, [this](const QString &text) {
    setValue(text);
    removeEditor();
  });
  choices_ = box;
  box->show();
  box->setFocus();
}

void AdornedListViewItem::showTargetChooser(const PropertyClass *property, const QString &current) {
  QTreeWidget *list = treeWidget();
  if (!list || !property)
    return;
  removeTargetChooser();
  inside_ = false;
  auto *chooser = new TargetSelectionWidget(true, true, true, property->enumerationValues(),
                                            property->enumerationLabels(), list, QStringLiteral("target-chooser"),
                                            Qt::Popup);
  chooser->installEventFilter(this);
  QHeaderView *header = list->header();
  chooser->setFixedWidth(header->sectionSize(1) + 1);
  const QRect row = list->visualItemRect(this);
  chooser->move(list->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(1), row.bottom())));
  chooser->updateMatches(current);
  connect(chooser, &TargetSelectionWidget::selected, this, [this](const QString &text) {
    setValue(text);
    removeTargetChooser();
  });
  chooser_ = chooser;
  chooser->show();
  chooser->setFocus();
}

void AdornedListViewItem::removeTargetChooser() {
  if (!chooser_)
    return;
  TargetSelectionWidget *chooser = chooser_;
  chooser_ = nullptr;
  chooser->removeEventFilter(this);
  chooser->hide();
  chooser->deleteLater();
  if (button_)
    button_->setDown(false);
}

void AdornedListViewItem::removeEditor() {
  if (!choices_)
    return;
  TolmListBox *box = choices_;
  choices_ = nullptr;
  box->removeEventFilter(this);
  box->viewport()->removeEventFilter(this);
  box->hide();
  box->deleteLater();
  if (button_)
    button_->setDown(false);
}

bool AdornedListViewItem::eventFilter(QObject *watched, QEvent *event) {
  if (watched == button_) {
    if (event->type() == QEvent::MouseButtonPress && swallow_) {
      swallow_ = false;
      return true;
    }
    return false;
  }
  const bool onList = choices_ && (watched == choices_ || watched == choices_->viewport());
  if (!onList && !(chooser_ && watched == chooser_))
    return false;
  auto *widget = static_cast<QWidget *>(watched);
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto *e = static_cast<QMouseEvent *>(event);
    if (widget->rect().contains(e->position().toPoint()))
      return false;
    // The popup grabs the mouse: a press elsewhere arrives here.
    QWidget *under = QApplication::widgetAt(e->globalPosition().toPoint());
    swallow_ = button_ && (under == button_ || (!under && button_->rect().contains(button_->mapFromGlobal(
                                                              e->globalPosition().toPoint()))));
    removeEditor();
    removeTargetChooser();
    return true;
  }
  case QEvent::MouseButtonRelease: {
    auto *e = static_cast<QMouseEvent *>(event);
    if (widget->rect().contains(e->position().toPoint())) {
      // A single click chooses: the release comes back as a double click.
      QMouseEvent twice(QEvent::MouseButtonDblClick, e->position(), e->scenePosition(), e->globalPosition(),
                        e->button(), e->buttons(), e->modifiers());
      QApplication::sendEvent(watched, &twice);
      return true;
    }
    if (inside_) {
      removeEditor();
      removeTargetChooser();
    }
    return false;
  }
  case QEvent::MouseMove: {
    auto *e = static_cast<QMouseEvent *>(event);
    if (!inside_) {
      if (widget->rect().contains(e->position().toPoint()))
        inside_ = true;
      return false;
    }
    if (e->buttons() == Qt::NoButton && choices_ && watched == choices_->viewport()) {
      QMouseEvent held(QEvent::MouseMove, e->position(), e->scenePosition(), e->globalPosition(), Qt::NoButton,
                       Qt::LeftButton, e->modifiers());
      QApplication::sendEvent(watched, &held);
      return true;
    }
    return false;
  }
  case QEvent::KeyPress:
    if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      removeEditor();
      removeTargetChooser();
      return true;
    }
    return false;
  default:
    return false;
  }
}
