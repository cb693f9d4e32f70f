#pragma once
// The frame's actions.  A TolmAction registers itself with the GUI builder
// by object name and takes its texts and keys from the description's string
// table under that name: ".text" (the label of its tool button), ".menu"
// (its menu text, ".text" when empty), ".status", ".tip", ".key" and ".alt".
// A MultiAction puts several actions behind one tool button; a
// DropdownAction is a button that triggers one action and opens a menu from
// its arrow.

#include <QAction>
#include <QList>
#include <QPointer>
#include <QToolBar>

#include "TolmToolButton.h"
#include <QWidget>

class QMenu;
class TolmToolButton;

class TolmAction : public QAction
{
  Q_OBJECT
public:
  TolmAction(QObject *parent, const QString &name, bool toggle = false);

  // Reads the texts again from the builder's string table.
  void updateTexts();
  QString labelText() const { return label_; }
  QString badgeText() const { return badge_; }

  // Puts the action into a menu, menu bar, tool bar or widget strip.
  virtual void addTo(QWidget *target);
  // A tool button of the action in the target (a tool bar or any widget
  // with a layout); big: the large form with the label under the icon.
  virtual TolmToolButton *createToolButton(QWidget *target, bool big);

private:
  QString label_;
  QString badge_;
};

class MultiAction : public TolmAction
{
  Q_OBJECT
public:
  MultiAction(QObject *parent, const QString &name);
  void addAction(TolmAction *action);
  void setDefaultAction(TolmAction *action);
  TolmAction *defaultAction() const { return default_; }
  const QList<QPointer<TolmAction>> &actions() const { return actions_; }

  void addTo(QWidget *target) override;

private:
  QList<QPointer<TolmAction>> actions_;
  QPointer<TolmAction> default_;
};

class DropdownAction : public QAction
{
  Q_OBJECT
public:
  DropdownAction(const QString &text, const QIcon &icon, const QString &menuText, QObject *parent, QMenu *popup,
                 const QString &name);
  QMenu *popup() const { return popup_; }
  // A plain click opens the popup (else it triggers the action and the
  // arrow opens the popup).
  void setClickOpensPopup(bool on) { clickOpens_ = on; }
  bool clickOpensPopup() const { return clickOpens_; }
  void addTo(QWidget *target);

private:
  QPointer<QMenu> popup_;
  bool clickOpens_ = false;
};

