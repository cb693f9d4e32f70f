#pragma once
// The find and replace fields: an editable combo box on a history setting,
// and, while regular expressions are on, an arrow button whose menu inserts
// regular-expression building blocks at the cursor (the find field) or the
// captured-text references of a replacement (the replace field).

#include <QList>
#include <QString>
#include <QWidget>

class EnvironmentPropertyValue;
class PropertyHistoryComboBox;
class QToolButton;
class TolmPopupMenu;

// One entry of a find field's menu; an empty menu text is a separator.
struct RegexpMenuItem
{
  QString menuText;
  QString inserted;
  int caretAdjustment = 0; // 0, -1 or -2: the caret moves back into brackets
};

class FindComboBox : public QWidget
{
  Q_OBJECT
public:
  FindComboBox(const QString &historyKey, const QString &regexpKey, QWidget *parent, bool allowEmpty,
               const QString &name = QString());
  ~FindComboBox() override;

  PropertyHistoryComboBox *comboBox() const { return combo_; }
  QToolButton *shortcutButton() const { return button_; }
  const QList<RegexpMenuItem> &menuItems() const { return items_; }

  QString currentText() const;
  void setCurrentText(const QString &text);
  // Adds the current text to the history setting (an empty text only when
  // the field allows it).
  void addCurrentTextToHistory();
  // The shortcut menu as buttonClicked() shows it; the caller owns it.
  TolmPopupMenu *makeShortcutMenu();

public slots:
  void setDescription(const QString &text);
  void regexpPropertyChanged();
  void buttonClicked();
  void shortcutSelected(int index);

signals:
  void textChanged(const QString &text);

protected:
  void setMenuItems(const QList<RegexpMenuItem> &items) { items_ = items; }

private:
  QString historyKey_;
  QString regexpKey_;
  EnvironmentPropertyValue *regexp_ = nullptr;
  int regexpConnection_ = -1;
  bool allowEmpty_;
  PropertyHistoryComboBox *combo_;
  QToolButton *button_;
  QList<RegexpMenuItem> items_;
};

class FindStringComboBox : public FindComboBox
{
  Q_OBJECT
public:
  explicit FindStringComboBox(QWidget *parent = nullptr, const QString &name = QString());
  static QList<RegexpMenuItem> findTable();
};

class ReplaceStringComboBox : public FindComboBox
{
  Q_OBJECT
public:
  explicit ReplaceStringComboBox(QWidget *parent = nullptr, const QString &name = QString());
  static QList<RegexpMenuItem> replaceTable();
};
