#include "TolmPopupMenu.h"

#include <QKeyEvent>

#include "TolmLinearGradient.h"
#include "TolmStyle.h"

#include <QActionEvent>
#include <QHelpEvent>
#include <QMenuBar>
#include <QPainter>
#include <QToolTip>
#include <QWidgetAction>

TolmPopupMenu::TolmPopupMenu(QWidget *parent, const QString &name) : QMenu(parent) {
  setObjectName(name);
  setBackgroundRole(QPalette::Base);
  connect(this, &QMenu::aboutToShow, this, &TolmPopupMenu::conditionallyRemoveAccels);
}

void TolmPopupMenu::setTitle(const QString &title) {
  title_ = title;
  titlePending_ = true;
}

QAction *TolmPopupMenu::appendSeparator() { return addSeparator(); }

void TolmPopupMenu::setItemToolTip(QAction *action, const QString &text) {
  if (text.isEmpty())
    itemTips_.remove(action);
  else
    itemTips_.insert(action, text);
}

QList<QAction *> TolmPopupMenu::shownActions() const {
  QList<QAction *> shown;
  for (QAction *action : actions())
    if (action->isVisible())
      shown.append(action);
  return shown;
}

void TolmPopupMenu::clearItems() {
  clear();
  itemTips_.clear();
  itemRects_.clear();
  pendingSeparator_.clear();
  titlePending_ = false;
  title_.clear();
}

void TolmPopupMenu::removeAccels() {
  for (QAction *action : actions())
    action->setShortcut(QKeySequence());
}

void TolmPopupMenu::conditionallyRemoveAccels() {
  if (!keepAccels_)
    removeAccels();
}

void TolmPopupMenu::actionEvent(QActionEvent *event) {
  QMenu::actionEvent(event);
  if (event->type() == QEvent::ActionRemoved) {
    itemTips_.remove(event->action());
    itemRects_.remove(event->action());
    return;
  }
  if (event->type() != QEvent::ActionAdded || inserting_)
    return;
  QAction *action = event->action();
  const bool appended = actions().last() == action;
  if (action->isSeparator()) {
    if (!appended)
      return;  // a separator inserted at an index stays
    // An appended separator waits for an item to follow it.
    inserting_ = true;
    action->setVisible(false);
    inserting_ = false;
    if (!titlePending_) {
      title_.clear();
      titlePending_ = true;
      pendingSeparator_ = action;
    }
    return;
  }
  if (!titlePending_)
    return;
  titlePending_ = false;
  const QString title = title_;
  title_.clear();
  inserting_ = true;
  if (!title.isEmpty()) {
    auto *row = new QWidgetAction(this);
    auto *label = new MenuTitle(title, this);
    label->setBackgroundRole(QPalette::Base);
    row->setDefaultWidget(label);
    insertAction(action, row);
  } else if (pendingSeparator_) {
    bool hasItems = false;
    for (QAction *a : actions()) {
      if (a == pendingSeparator_)
        break;
      hasItems |= a->isVisible() && !a->isSeparator();
    }
    if (hasItems)
      pendingSeparator_->setVisible(true);
  }
  pendingSeparator_.clear();
  inserting_ = false;
}

namespace {
void (*shortcutHintSwitch)(bool) = nullptr;
}

void TolmPopupMenu::setShortcutHintSwitch(void (*hintSwitch)(bool)) { shortcutHintSwitch = hintSwitch; }

void TolmPopupMenu::keyPressEvent(QKeyEvent *event) {
  if (shortcutHintSwitch && (event->key() == Qt::Key_Control || (event->modifiers() & Qt::ControlModifier)))
    shortcutHintSwitch(true);
  QMenu::keyPressEvent(event);
}

void TolmPopupMenu::keyReleaseEvent(QKeyEvent *event) {
  // Letting go of Control (the event's modifiers no longer hold it then).
  if (shortcutHintSwitch && (event->key() == Qt::Key_Control || (event->modifiers() & Qt::ControlModifier)))
    shortcutHintSwitch(false);
  QMenu::keyReleaseEvent(event);
}

void TolmPopupMenu::hideEvent(QHideEvent *event) {
  if (shortcutHintSwitch)
    shortcutHintSwitch(false);
  QMenu::hideEvent(event);
}

bool TolmPopupMenu::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    QAction *action = actionAt(help->pos());
    const QString tip = action ? itemTips_.value(action) : QString();
    if (!tip.isEmpty())
      QToolTip::showText(help->globalPos(), tip, this,
                         itemRects_.contains(action) ? itemRects_.value(action) : actionGeometry(action));
    else
      QToolTip::hideText();
    return true;
  }
  return QMenu::event(e);
}

void TolmPopupMenu::paintEvent(QPaintEvent *event) {
  QMenu::paintEvent(event);
  QPainter p(this);
  const QRect r = rect();
  const QPalette &pal = palette();
  // A two-pixel box in the base colour, its outer line dark, with the icon
  // column's colour carried through the left side.
  p.setPen(pal.color(QPalette::Base));
  p.drawRect(r.adjusted(1, 1, -2, -2));
  p.setPen(pal.color(QPalette::Dark));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(pal.color(QPalette::Button));
  p.drawLine(1, 2, 1, r.height() - 3);
  const int w = TolmStyle::pressedMenuBarItemWidth;
  if (w > 0 && qobject_cast<QMenuBar *>(parentWidget())) {
    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(1, 0, w - 2, 0);
  }
  TolmStyle::pressedMenuBarItemWidth = 0;
}

MenuTitle::MenuTitle(QWidget *parent) : QLabel(parent) { init(); }

MenuTitle::MenuTitle(const QString &text, QWidget *parent) : QLabel(text, parent) { init(); }

void MenuTitle::init() {
  setMargin(3);
  smallFont_ = font();
  smallFont_.setPointSize(qMax(1, int(font().pointSizeF() * 0.8)));
}

void MenuTitle::setBadgeText(const QString &text) {
  if (badgeText_ == text)
    return;
  badgeText_ = text;
  updateGeometry();
  update();
}

QSize MenuTitle::minimumSizeHint() const {
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  QSize size = QLabel::minimumSizeHint();
  // The text is drawn bold: measure it so.
  const int textWidth = QFontMetrics(bold).horizontalAdvance(text()) + 2 * margin();
  size.setWidth(qMax(size.width(), textWidth));
  if (size.width() >= 0)
    size.rwidth() += 30;
  if (!badgeText_.isEmpty())
    size.rwidth() += QFontMetrics(smallFont_).horizontalAdvance(badgeText_) + 10;
  return size;
}

QSize MenuTitle::sizeHint() const { return minimumSizeHint(); }

void MenuTitle::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QRect r = rect();
  p.fillRect(r, QColor(235, 242, 247));
  p.setPen(QColor(207, 216, 235));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  r.adjust(10, 1, 0, 0);
  p.setPen(palette().color(QPalette::Base));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  p.setFont(bold);
  p.setPen(QColor(76, 96, 122));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  if (!badgeText_.isEmpty()) {
    const QPixmap badge = gradientTextPixmap(TolmLinearGradient(48), badgeText_, smallFont_, 5, 0);
    const int x = r.right() - r.left() - QFontMetrics(smallFont_).horizontalAdvance(badgeText_) - 4;
    p.drawPixmap(x, r.top() + (r.height() - badge.height()) / 2, badge);
  }
}

WidgetSeparator::WidgetSeparator(QWidget *parent, bool vertical) : WidgetSeparator(3, parent, vertical) {}

WidgetSeparator::WidgetSeparator(int thickness, QWidget *parent, bool vertical)
    : QWidget(parent), vertical_(vertical), extent_(thickness) {
  if (vertical)
    setFixedWidth(thickness);
  else
    setFixedHeight(thickness);
}

QSize WidgetSeparator::sizeHint() const { return vertical_ ? QSize(extent_, 0) : QSize(0, extent_); }

void WidgetSeparator::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.setPen(QColor(204, 204, 204));
  if (vertical_)
    p.drawLine(1, 1, 1, height() - 1);
  else
    p.drawLine(0, height() / 2, width() - 1, height() / 2);
}

TolmMenuSeparator::TolmMenuSeparator(QWidget *parent, bool vertical) : QWidget(parent), vertical_(vertical) {
  setSizePolicy(vertical ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding)
                         : QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void TolmMenuSeparator::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.setPen(palette().color(QPalette::Mid));
  if (vertical_)
    p.drawLine(1, 1, 1, height() - 1);
  else
    p.drawLine(0, height() / 2, width() - 1, height() / 2);
}
