#pragma once
// One tabbed area of the IDE's window: a heading with a button per shown
// window and a stack that shows one window at a time.  A window belongs to
// its nearest WindowGroup ancestor.  Which group hosts a dock window and
// whether it is hidden, shown or current there is written per perspective
// (not while a perspective is being restored) and read back by
// restorePerspective.

#include "TolmFrame.h"

#include <QList>
#include <QMap>
#include <QPointer>

class QStackedWidget;
class TolmDockWindow;
class TolmListView;
class TolmToolButton;
class WidgetStrip;

class WindowGroup : public TolmFrame
{
  Q_OBJECT
public:
  enum State { Hidden = 0, Shown = 1, Current = 2, Focused = 3 };

  WindowGroup(QWidget *parent, const QString &name, const QString &caption);
  ~WindowGroup() override;

  static QList<WindowGroup *> allGroups();
  static WindowGroup *group(const QString &name);
  // The group that holds a widget: its nearest WindowGroup ancestor.
  static WindowGroup *groupOf(const QWidget *widget);
  static bool isRestoringPerspective();
  // The perspective the state is written for (the main window's).
  static void setCurrentPerspective(const QString &perspective);
  static QString currentPerspective();
  // The dock windows restorePerspective places.
  static void setDockWindows(const QList<TolmDockWindow *> &windows);

  void addWindow(QWidget *window, int state);
  void removeWindow(QWidget *window);
  void setWindowState(QWidget *window, int state);
  void restorePerspective(const QString &perspective);

  QWidget *currentWindow() const;
  const QList<QWidget *> &windows() const { return windows_; }
  const QList<QWidget *> &shownWindows() const { return shownWindows_; }
  int windowCount() const { return int(shownWindows_.size()); }
  TolmToolButton *buttonOf(QWidget *window) const { return buttons_.value(window); }
  TolmToolButton *singleButton() const { return singleButton_; }

private slots:
  void buttonToggled(bool on);

private:
  void updateEmptyState();
  void writeState(QWidget *window, int index);

  TolmToolButton *singleButton_;
  QStackedWidget *windowStack_;
  WidgetStrip *buttonStrip_;
  QFrame *heading_;
  QList<QWidget *> windows_;
  QList<QWidget *> shownWindows_;
  QMap<QWidget *, TolmToolButton *> buttons_;
  QList<QWidget *> recentWindows_;
  TolmListView *dockHereList_;
};
