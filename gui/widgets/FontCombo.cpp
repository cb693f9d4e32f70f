#include "FontCombo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QPainter>

namespace {
QFont dialogChooser(bool *ok, const QFont &initial, QWidget *parent) { return QFontDialog::getFont(ok, initial, parent); }
FontCombo::FontChooser chooser = dialogChooser;
} // namespace

int FontListItem::sampleX(const QFontMetrics &m, const QString &family) { return m.horizontalAdvance(family) + 13; }

QSize FontListItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), Height);
}

void FontListItem::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  p->save();
  const QRect r = option.rect;
  if (option.state & QStyle::State_Selected) {
    p->fillRect(r, option.palette.color(QPalette::Highlight));
    p->setPen(option.palette.color(QPalette::HighlightedText));
  } else {
    p->setPen(option.palette.color(QPalette::Text));
  }
  const QString family = index.data(Qt::DisplayRole).toString();
  p->setFont(option.font);
  const QFontMetrics m(option.font);
  const int baseline = m.ascent() + m.leading() - (m.lineSpacing() - Height) / 2;
  p->drawText(r.left() + 3, r.top() + baseline, family);
  QFont sample(family);
  sample.setPixelSize(12);
  const QFontMetrics sm(sample);
  p->setFont(sample);
  p->drawText(r.left() + sampleX(m, family), r.top() + sm.ascent() + sm.leading() - (sm.lineSpacing() - Height) / 2,
              QStringLiteral("ABCDEFGHI"));
  if (index.data(SeparatorRole).toBool()) {
    p->setPen(option.palette.color(QPalette::Mid));
    p->drawLine(r.left(), r.top() + Height - 1, r.right(), r.top() + Height - 1);
    p->drawLine(r.left(), r.top() + Height - 3, r.right(), r.top() + Height - 3);
  }
  p->restore();
}

FontCombo::FontCombo(QWidget *parent, const QString &name) : QComboBox(parent) {
  setObjectName(name);
  setUp();
  QStringList fixed;
  for (const QString &family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family))
      fixed.append(family);
  setFonts(fixed);
}

FontCombo::FontCombo(const QStringList &families, QWidget *parent, const QString &name) : QComboBox(parent) {
  setObjectName(name);
  setUp();
  setFonts(families);
}

void FontCombo::setUp() {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(12);
  setFocusPolicy(Qt::TabFocus);
  setItemDelegate(new FontListItem(this));
  view()->setFixedWidth(270);
  view()->installEventFilter(this);
  connect(this, qOverload<int>(&QComboBox::activated), this, &FontCombo::fontActivated);
  connect(this, qOverload<int>(&QComboBox::highlighted), this, &FontCombo::fontHighlighted);
}

void FontCombo::setFonts(const QStringList &families) {
  clear();
  for (const QString &f : families)
    addItem(f);
}

void FontCombo::setRecentFonts(const QStringList &families) {
  recentFonts_ = families;
  updateRecentFonts();
}

bool FontCombo::isRecent(int index) const { return itemData(index, FontListItem::RecentRole).toBool(); }
bool FontCombo::isSeparator(int index) const { return itemData(index, FontListItem::SeparatorRole).toBool(); }

void FontCombo::updateRecentFonts() {
  for (int i = count() - 1; i >= 0; --i)
    if (isRecent(i))
      removeItem(i);
  for (int j = 0; j < recentFonts_.size(); ++j) {
    insertItem(j, recentFonts_.at(j));
    setItemData(j, true, FontListItem::RecentRole);
  }
  if (!recentFonts_.isEmpty())
    setItemData(int(recentFonts_.size()) - 1, true, FontListItem::SeparatorRole);
}

void FontCombo::addRecentFont(const QString &family) {
  recentFonts_.removeAll(family);
  recentFonts_.prepend(family);
  while (recentFonts_.size() > MaximumRecent)
    recentFonts_.removeAll(recentFonts_.last());
  updateRecentFonts();
  setCurrentIndex(0);
}

void FontCombo::fontActivated(int index) {
  if (index < 0 || index >= count())
    return;
  const QString family = itemText(index);
  selectedFont_.setFamily(family);
  addRecentFont(family);
  emit fontSelected(selectedFont_);
  emit familySelected(selectedFont_.family());
}

void FontCombo::fontHighlighted(int index) {
  if (keyHighlight_ && index >= 0 && index < count())
    setEditText(itemText(index));
  keyHighlight_ = false;
}

bool FontCombo::eventFilter(QObject *watched, QEvent *event) {
  keyHighlight_ = watched == view() && event->type() == QEvent::KeyPress;
  return QComboBox::eventFilter(watched, event);
}

void FontCombo::setFontChooser(FontChooser c) { chooser = c ? c : dialogChooser; }

void FontCombo::chooseFont() {
  bool ok = false;
  const QFont f = chooser(&ok, selectedFont_, this);
  selectedFont_ = f;
  if (ok) {
    addRecentFont(f.family());
    emit fontSelected(selectedFont_);
    emit familySelected(selectedFont_.family());
  }
}
