#pragma once
// The frame's actions.  A TolmAction registers itself with the GUI builder
// by object name; the forms without texts take them from the description's
// string table under that name: ".text" (the label of its tool buttons),
// ".menu" (its menu text, possibly a template holding "%1"), ".badge",
// ".status", ".tip", ".key" and ".alt" (a second shortcut: the action's
// shortcuts() are the accelerator, then the alternate one).
//
// Qt's QAction::text() is the menu text here; the label of the tool buttons
// is labelText() (also the action's iconText()).  activated() is emitted for
// every activation (menus, shortcuts, tool buttons), as triggered() is.
//
// A DeferredTolmAction emits deferredActivated() only once no nested event
// loop (a modal dialog) runs; a MultiAction stands for the first enabled of
// several actions; a DropdownAction carries a popup menu on its buttons.

#include <QAction>
#include <QFontMetrics>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <functional>

class TolmToolButton;

class TolmAction : public QAction
{
  Q_OBJECT
public:
  // Texts from the arguments.
  TolmAction(const QString &text, const QString &menuText, const QKeySequence &accel, const QKeySequence &altAccel,
             QObject *parent, const QString &name, bool toggle = false);
  TolmAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
             const QString &name, bool toggle = false);
  TolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
             const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle = false);
  TolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
             QObject *parent, const QString &name, bool toggle = false);
  // Texts from the GUI description.
  TolmAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle = false);
  TolmAction(QObject *parent, const QString &name, bool toggle = false);
  ~TolmAction() override;

  void loadTexts(const QString &name);
  void updateTexts() { loadTexts(objectName()); }

  // The label of the tool buttons (".text").
  void setText(const QString &text);
  QString labelText() const { return label_; }
  // The menu text; a template holding "%1" takes the menu-text argument.
  void setMenuText(const QString &text);
  QString menuText() const { return QAction::text(); }
  QString menuTextTemplate() const { return template_; }
  static QString expandMenuText(const QString &templ, const QString &argument);
  void setMenuTextArgument(const QString &argument);
  QString menuTextArgument() const { return argument_; }

  void setIconSet(const QIcon &icon);
  void setToolTip(const QString &tip);
  void setAccel(const QKeySequence &key);
  QKeySequence accel() const { return accel_; }
  void setAlternateAccel(const QKeySequence &key);
  QKeySequence alternateAccel() const { return altAccel_; }
  int alternateAccelId() const { return altId_; }

  void setBadge(const QString &badge);
  QString badgeText() const { return badge_; }
  static QList<TolmAction *> badgeActions();
  // Shortcut hints: on, every action with an accelerator shows it after the
  // badge mark (U+21E5) of its menu text; off, those texts are cut at the
  // mark again. Only a change of the state does anything. Popup menus
  // switch them on while Control is held.
  static void setShortcutHints(bool on);
  static bool shortcutHintsShown();

  void setOn(bool on);
  bool isOn() const { return isChecked(); }
  void setEnabled(bool on);

  void setShiftClickAction(QObject *action) { shiftClick_ = action; }
  QObject *shiftClickAction() const { return shiftClick_; }
  void setFocusDockOnActivate() { focusDock_ = true; }
  bool focusDockOnActivate() const { return focusDock_; }
  void setIndex(int index) { index_ = index; }
  int index() const { return index_; }

  // Puts the action into a menu, menu bar, tool bar, widget strip or ribbon
  // panel; false when the container takes no action.
  virtual bool addTo(QWidget *container);
  // A labelled tool button in a ribbon panel (big: 60 x 80 with the label
  // under the icon; else 24 high) or a widget strip; other containers get
  // addTo() and no button is returned.
  virtual TolmToolButton *createToolButton(QWidget *container, bool large);
  const QList<QToolButton *> &toolButtons() const { return buttons_; }
  // The label a tool button shows: no mnemonic marks, so that no button
  // takes an Alt key from the menu bar.
  static QString buttonLabel(const QString &label);
  static QString largeLabel(const QString &label, const QFontMetrics &metrics, int width);

public slots:
  void activate();
  void toolToggled(bool on);
  void objectDestroyed(QObject *object);
  void updateToolButtons();

signals:
  void activated();
  void enableChanged();

protected:
  virtual void addedTo(QToolButton *button, QWidget *container);
  void connectButton(QToolButton *button);
  void setUpButton(QToolButton *button, const QString &tip);
  static void focusHoldingDock(QWidget *widget);

private:
  void init(bool toggle);
  void applyShortcuts();

  QPointer<QObject> shiftClick_;
  QString template_;
  QString argument_;
  int altId_ = 0;
  int index_ = -1;
  bool focusDock_ = false;
  QKeySequence altAccel_;
  QList<QToolButton *> buttons_; // a destroyed button leaves through objectDestroyed
  QString badge_;
  QString label_;
  QKeySequence accel_;
  bool lastEnabled_ = true;
};

// An action whose work must not run inside a nested event loop: it is
// connected to deferredActivated(), emitted once the loop level is below 2.
class DeferredTolmAction : public TolmAction
{
  Q_OBJECT
public:
  DeferredTolmAction(const QString &text, const QString &menuText, const QKeySequence &accel,
                     const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle = false);
  DeferredTolmAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
                     const QString &name, bool toggle = false);
  DeferredTolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                     const QKeySequence &altAccel, QObject *parent, const QString &name, bool toggle = false);
  DeferredTolmAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                     QObject *parent, const QString &name, bool toggle = false);
  DeferredTolmAction(const QIcon &icon, QObject *parent, const QString &name, bool toggle = false);
  DeferredTolmAction(QObject *parent, const QString &name, bool toggle = false);

public slots:
  void onActivated();

signals:
  void deferredActivated();
};

// One entry standing for whichever of several actions is available.
class MultiAction : public TolmAction
{
  Q_OBJECT
public:
  MultiAction(QObject *parent, const QString &name, TolmAction *first);
  MultiAction(QObject *parent, const QString &name);
  void addAction(TolmAction *action);
  void setDefaultAction(TolmAction *action);
  TolmAction *defaultAction() const { return default_; }
  TolmAction *selectedAction() const { return selected_; }
  const QList<QPointer<TolmAction>> &actions() const { return actions_; }

  // Menus get the member actions themselves; other containers one button.
  bool addTo(QWidget *container) override;

public slots:
  void activateSelected();
  void actionEnableChanged() { updateSelection(); }
  void updateSelection();

private:
  void selectAction(TolmAction *action);

  QPointer<TolmAction> selected_;
  QPointer<TolmAction> default_;
  QList<QPointer<TolmAction>> actions_;
};

// An action whose tool buttons carry a popup menu.
class DropdownAction : public TolmAction
{
  Q_OBJECT
public:
  DropdownAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                 QObject *parent, QMenu *popup, const QString &name, bool toggle = false, int popupDelay = 0);
  DropdownAction(QObject *parent, QMenu *popup, const QString &name, bool toggle = false, bool clickOpensPopup = false,
                 int popupDelay = 0);
  // The builder's form: text, icon, menu text, parent, popup, name.
  DropdownAction(const QString &text, const QIcon &icon, const QString &menuText, QObject *parent, QMenu *popup,
                 const QString &name);

  QMenu *popup() const { return popup_; }
  void setPopup(QMenu *popup);
  int popupDelay() const { return popupDelay_; }
  void setClickOpensPopup(bool on) { clickOpens_ = on; }
  bool clickOpensPopup() const { return clickOpens_; }
  void setEnabled(bool on);

  bool addTo(QWidget *container) override;

public slots:
  void popupMenu();

protected:
  void addedTo(QToolButton *button, QWidget *container) override;

private:
  bool clickOpens_ = false;
  int popupDelay_ = 0;
  QPointer<QMenu> popup_;
  QList<QPointer<QToolButton>> dropdownButtons_;
};

// A window command (the Show/Hide/Toggle/Focus commands of dock windows).
class TolmWindowToggleAction : public TolmAction
{
  Q_OBJECT
public:
  TolmWindowToggleAction(QObject *parent, const QString &name) : TolmAction(parent, name, false) {}
};

// "&1 text" for the first nine entries of a numbered menu while the
// setting "Environment/Number Menus" is on.
QString numberedMenuText(int index, const QString &text);
