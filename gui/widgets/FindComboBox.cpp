#include "FindComboBox.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "PropertyHistoryComboBox.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

FindComboBox::FindComboBox(const QString &historyKey, const QString &regexpKey, QWidget *parent, bool allowEmpty,
                           const QString &name)
  : QWidget(parent), historyKey_(historyKey), regexpKey_(regexpKey), allowEmpty_(allowEmpty)
{
  setObjectName(name);
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  combo_ = new PropertyHistoryComboBox(settings ? settings->option(historyKey) : nullptr, this, allowEmpty,
                                       name.isEmpty() ? QString() : name + QStringLiteral("-combo"));
  // The history is written by the field's owner, not by typing.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  button_ = new QToolButton(this);
  button_->setArrowType(Qt::RightArrow);
  button_->setFixedWidth(18);
  button_->setAutoRaise(name.endsWith(QLatin1String(":flat")));
  button_->setToolTip(QStringLiteral("Regular expression shortcuts"));
  row->addWidget(combo_, 1);
  row->addWidget(button_);
  setFocusProxy(combo_);
  connect(combo_, &QComboBox::editTextChanged, this, &FindComboBox::textChanged);
  connect(button_, &QToolButton::clicked, this, &FindComboBox::buttonClicked);
  regexp_ = settings ? settings->option(regexpKey) : nullptr;
  if (regexp_)
    regexpConnection_ = regexp_->connectChanged([this](EnvironmentPropertyValue *) { regexpPropertyChanged(); });
  regexpPropertyChanged();
}

FindComboBox::~FindComboBox()
{
  if (regexp_ && regexpConnection_ >= 0)
    regexp_->disconnectChanged(regexpConnection_);
}

QString FindComboBox::currentText() const { return combo_->currentText(); }

void FindComboBox::setCurrentText(const QString &text) { combo_->setEditText(text); }

void FindComboBox::addCurrentTextToHistory()
{
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    const QString text = currentText();
    addHistoryEntry(*settings, historyKey_, text, allowEmpty_);
    // The list follows its setting; the typed text stays what it was.
    combo_->setEditText(text);
  }
}

void FindComboBox::setDescription(const QString &text) { combo_->setDescription(text); }

void FindComboBox::regexpPropertyChanged()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  const bool on = settings && booleanSetting(*settings, regexpKey_);
  button_->setVisible(on);
}

TolmPopupMenu *FindComboBox::makeShortcutMenu()
{
  auto *menu = new TolmPopupMenu(this, QStringLiteral("regexp-shortcuts"));
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].menuText.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    QAction *action = menu->addAction(items_[i].menuText);
    connect(action, &QAction::triggered, this, [this, i] { shortcutSelected(i); });
  }
  return menu;
}

void FindComboBox::buttonClicked()
{
  TolmPopupMenu *menu = makeShortcutMenu();
  menu->exec(button_->mapToGlobal(QPoint(button_->width() + 1, 1)));
  delete menu;
}

void FindComboBox::shortcutSelected(int index)
{
  if (index < 0 || index >= items_.size() || !combo_->lineEdit())
    return;
  QLineEdit *edit = combo_->lineEdit();
  edit->insert(items_[index].inserted);
  edit->setCursorPosition(edit->cursorPosition() + items_[index].caretAdjustment);
  combo_->setFocus();
}

FindStringComboBox::FindStringComboBox(QWidget *parent, const QString &name)
  : FindComboBox(QStringLiteral("Text Editor/Find/History"), QStringLiteral("Text Editor/Find/Use RegExp"), parent,
                 false, name)
{
  setMenuItems(findTable());
  setDescription(QStringLiteral("Find"));
}

QList<RegexpMenuItem> FindStringComboBox::findTable()
{
  return {
      {QStringLiteral("Any Character"), QStringLiteral("."), 0},
      {QStringLiteral("Digit Character"), QStringLiteral("\\d"), 0},
      {QStringLiteral("Non-digit Character"), QStringLiteral("\\D"), 0},
      {QStringLiteral("Word Character"), QStringLiteral("\\w"), 0},
      {QStringLiteral("Non-word Character"), QStringLiteral("\\W"), 0},
      {QStringLiteral("Whitespace Character"), QStringLiteral("\\s"), 0},
      {QStringLiteral("Non-whitespace Character"), QStringLiteral("\\S"), 0},
      {QString(), QString(), 0},
      {QStringLiteral("Character in Range"), QStringLiteral("[]"), -1},
      {QStringLiteral("Character Not in Range"), QStringLiteral("[^]"), -1},
      {QStringLiteral("Beginning of Line"), QStringLiteral("^"), 0},
      {QStringLiteral("End of Line"), QStringLiteral("$"), 0},
      {QStringLiteral("Word Boundry"), QStringLiteral("\\b"), 0},
      {QStringLiteral("Non-word Boundry"), QStringLiteral("\\B"), 0},
      {QStringLiteral("Positive Lookahead"), QStringLiteral("(?=)"), -1},
      {QStringLiteral("Negative Lookahead"), QStringLiteral("(?!)"), -1},
      {QString(), QString(), 0},
      {QStringLiteral("0 or 1 Matches"), QStringLiteral("?"), 0},
      {QStringLiteral("0 or More Matches"), QStringLiteral("*"), 0},
      {QStringLiteral("1 or More Matches"), QStringLiteral("+"), 0},
      {QStringLiteral("n Matches"), QStringLiteral("{}"), -1},
      {QStringLiteral("At Least n Matches"), QStringLiteral("{,}"), -2},
      {QStringLiteral("At Most n Matches"), QStringLiteral("{,}"), -1},
      {QString(), QString(), 0},
      {QStringLiteral("Capture Text"), QStringLiteral("()"), -1},
  };
}

ReplaceStringComboBox::ReplaceStringComboBox(QWidget *parent, const QString &name)
  : FindComboBox(QStringLiteral("Text Editor/Replace/History"), QStringLiteral("Text Editor/Find/Use RegExp"), parent,
                 true, name)
{
  setMenuItems(replaceTable());
  setDescription(QStringLiteral("Replace"));
}

QList<RegexpMenuItem> ReplaceStringComboBox::replaceTable()
{
  QList<RegexpMenuItem> items{{QStringLiteral("Entire Match"), QStringLiteral("\\0"), 0}};
  for (int i = 1; i <= 9; ++i)
    items.append({QStringLiteral("Captured Text %1").arg(i), QStringLiteral("\\%1").arg(i), 0});
  return items;
}
