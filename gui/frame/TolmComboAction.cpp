#include "TolmComboAction.h"

#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QToolBar>

TolmComboAction::TolmComboAction(const QString &text, const QString &menuText, const QKeySequence &accel,
                                 QObject *parent, const QString &name)
  : TolmAction(text, menuText, accel, parent, name, false)
{
  makeTemplate();
}

TolmComboAction::TolmComboAction(const QString &text, const QIcon &icon, const QString &menuText,
                                 const QKeySequence &accel, QObject *parent, const QString &name)
  : TolmAction(text, icon, menuText, accel, parent, name, false)
{
  makeTemplate();
}

TolmComboAction::TolmComboAction(const QIcon &icon, QObject *parent, const QString &name)
  : TolmAction(icon, parent, name, false)
{
  makeTemplate();
}

TolmComboAction::TolmComboAction(QObject *parent, const QString &name) : TolmAction(parent, name, false)
{
  makeTemplate();
}

TolmComboAction::~TolmComboAction()
{
  delete template_;
  // The strips' boxes outlive the action: let go of them.
  for (TolmComboBox *combo : combos_)
    disconnect(combo, nullptr, this, nullptr);
}

void TolmComboAction::makeTemplate()
{
  template_ = createComboBox(nullptr, QString());
  template_->hide();
}

TolmComboBox *TolmComboAction::createComboBox(QWidget *container, const QString &name)
{
  auto *combo = new TolmComboBox(false, container, name);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setFocusPolicy(Qt::NoFocus);
  combo->setMinimumWidth(minimumWidth_);
  combo->hide();
  combo->setToolTip(QAction::toolTip());
  if (template_) {
    const QSignalBlocker block(combo);
    for (int i = 0; i < template_->count(); ++i)
      combo->addItem(icon(), template_->itemText(i));
    combo->setCurrentIndex(template_->currentIndex());
    combo->setDescription(template_->description());
  }
  combos_.append(combo);
  connect(combo, &QObject::destroyed, this, &TolmComboAction::comboDestroyed);
  return combo;
}

bool TolmComboAction::addTo(QWidget *container)
{
  auto *strip = qobject_cast<WidgetStrip *>(container);
  auto *bar = qobject_cast<QToolBar *>(container);
  if (!strip && !bar)
    return false;
  TolmComboBox *combo = createComboBox(container, objectName() + QStringLiteral(":flat"));
  connect(combo, QOverload<int>::of(&QComboBox::activated), this, &TolmComboAction::activated);
  if (strip)
    strip->addWidget(combo, stretch_);
  else
    bar->addWidget(combo)->setVisible(true);
  combo->setVisible(isVisible());
  return true;
}

void TolmComboAction::setToolTip(const QString &tip)
{
  TolmAction::setToolTip(tip);
  for (const auto &combo : combos_)
    if (combo)
      combo->setToolTip(tip);
}

void TolmComboAction::clear()
{
  for (const auto &combo : combos_) {
    if (!combo)
      continue;
    const QSignalBlocker block(combo);
    combo->clear();
  }
}

void TolmComboAction::insertItem(const QString &text)
{
  for (const auto &combo : combos_)
    if (combo)
      combo->addItem(icon(), text);
}

void TolmComboAction::setCurrentItem(int index)
{
  for (const auto &combo : combos_) {
    if (!combo)
      continue;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
  }
}

int TolmComboAction::count() const { return template_ ? template_->count() : 0; }

void TolmComboAction::setDescription(const QString &text)
{
  for (const auto &combo : combos_)
    if (combo)
      combo->setDescription(text);
}

void TolmComboAction::setVisible(bool visible)
{
  QAction::setVisible(visible);
  for (const auto &combo : combos_)
    if (combo && combo != template_)
      combo->setVisible(visible);
}

void TolmComboAction::comboDestroyed(QObject *combo)
{
  for (int i = combos_.size() - 1; i >= 0; --i)
    if (static_cast<QObject *>(combos_[i]) == combo)
      combos_.removeAt(i);
  if (static_cast<QObject *>(template_) == combo)
    template_ = nullptr;
}
