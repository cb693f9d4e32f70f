#pragma once
// A plain command for ribbon panels built outside the GUI description: the
// members and operations of TolmAction without its description texts, its
// registration with the GUI builder, the focus step, the badge and the
// doubled "&" of the menu-text argument.  In a ribbon panel it makes a
// 22 x 22 icon button; every other container takes the QAction itself.

#include <QAction>
#include <QList>
#include <QPointer>

class QToolButton;

class FluentAction : public QAction
{
  Q_OBJECT
public:
  FluentAction(const QString &text, const QString &menuText, const QKeySequence &accel,
               const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle = false);
  FluentAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
               const QString &name, bool toggle = false);
  FluentAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
               const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle = false);
  FluentAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
               QObject *parent, const QString &name, bool toggle = false);
  FluentAction(QObject *parent, const QString &name, bool toggle = false);
  FluentAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle = false);
  ~FluentAction() override;

  // The label of the tool buttons.
  void setText(const QString &text);
  QString labelText() const { return label_; }
  // The menu text; a template holding "%1" takes the menu-text argument
  // as it is (its "&" stays a mnemonic mark).
  void setMenuText(const QString &text);
  QString menuText() const { return QAction::text(); }
  QString menuTextTemplate() const { return template_; }
  void setMenuTextArgument(const QString &argument);
  QString menuTextArgument() const { return argument_; }

  void setIconSet(const QIcon &icon);
  void setToolTip(const QString &tip);
  void setAccel(const QKeySequence &key);
  QKeySequence accel() const { return accel_; }
  // A second shortcut, numbered from the Fluent actions' own sequence.
  void setAlternateAccel(const QKeySequence &key);
  QKeySequence alternateAccel() const { return altAccel_; }
  int alternateAccelId() const { return altId_; }

  void setOn(bool on);
  bool isOn() const { return isChecked(); }
  void setEnabled(bool on);

  void setShiftClickAction(QObject *action) { shiftClick_ = action; }
  QObject *shiftClickAction() const { return shiftClick_; }
  void setIndex(int index) { index_ = index; }
  int index() const { return index_; }

  // A ribbon panel gets an icon button; any other container the action.
  virtual bool addTo(QWidget *container);
  const QList<QToolButton *> &toolButtons() const { return buttons_; }

public slots:
  void activate();
  void toolToggled(bool on);
  void objectDestroyed(QObject *object);

signals:
  void activated();
  void enableChanged();

private:
  void init(bool toggle);
  void applyShortcuts();
  // Enabled state, check state, icon and tip; the buttons' labels stay.
  void updateToolButtons();

  QPointer<QObject> shiftClick_;
  QString template_;
  QString argument_;
  int altId_ = 0;
  int index_ = -1;
  QKeySequence altAccel_;
  QList<QToolButton *> buttons_; // a destroyed button leaves through objectDestroyed
  QString label_;
  QKeySequence accel_;
  bool lastEnabled_ = true;
};
