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
#include <QStringList>

#include <functional>

class EnvironmentSettings;
class QContextMenuEvent;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class TolmPopupMenu;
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
  static QList<TolmDockWindow *> dockWindows();
  // Dock windows made on first use, while they are not made: the caption of
  // each (the key of its perspective settings) with its default site in a
  // perspective, and what makes them all (before a layout is reset or
  // every window's tool bar is switched).
  struct PendingDockWindow
  {
    QString caption;
    std::function<QString(const QString &perspective)> defaultSite;
  };
  static void setPendingDockWindows(std::function<QList<PendingDockWindow>()> pending,
                                    std::function<void()> makeAll);
  static QList<PendingDockWindow> pendingDockWindows();
  static void makePendingDockWindows();
  // The window floating groups and new head-up windows belong to.
  static void setMainWindow(QWidget *window);
  static QWidget *mainWindow();
  // The perspectives head-up windows are checked against before they are
  // discarded for hosting nothing.
  static void setPerspectiveNames(const QStringList &names);
  static QStringList perspectiveNames();
  // Every dock window at its default site for the perspective.
  static void resetLayout(const QString &perspective);
  // The visible group under a screen point: head-up windows' groups first.
  static WindowGroup *groupAt(const QPoint &globalPoint);
  // True while a window is being dragged between groups.
  static bool isDragging();

  void addWindow(QWidget *window, int state);
  // addWindow without writing the perspective state (an initial placement).
  void placeWindow(QWidget *window, int state);
  void removeWindow(QWidget *window);
  void setWindowState(QWidget *window, int state);
  void restorePerspective(const QString &perspective);

  QWidget *currentWindow() const;
  const QList<QWidget *> &windows() const { return windows_; }
  const QList<QWidget *> &shownWindows() const { return shownWindows_; }
  int windowCount() const { return int(shownWindows_.size()); }
  TolmToolButton *buttonOf(QWidget *window) const { return buttons_.value(window); }
  TolmToolButton *singleButton() const { return singleButton_; }
  // The menu of every editor of the group by file kind, and the heading's
  // small button that opens it (shown while the group holds two editors
  // or more).
  TolmPopupMenu *allFilesMenu() const { return allFilesMenu_; }
  QToolButton *allFilesButton() const { return allFilesButton_; }
  // The group's windows that are editors (as the Windows window lists them).
  QList<QWidget *> editorWindows() const;
  // The shown windows except the current one.
  QList<QWidget *> otherWindows() const;
  void step(int direction);
  void updateEmptyState();
  // The heading's context menu, filled for the current window each time it
  // opens.
  TolmPopupMenu *windowMenu() const { return windowMenu_; }
  void windowMenuAboutToShow();

public slots:
  void windowForward();
  void windowBack();
  void showWidget(QWidget *window, bool focus);
  void showWidget(QWidget *window);
  void hideWidget(QWidget *window);
  void closeActive();
  void closeAllWindows();
  // The commands of the dock headings: the headings are shown while
  // "Environment/Dock Window Headers" is on; the tool strips of every dock
  // window of the main window are shown or hidden.
  void toggleDockTitles();
  void showDockToolbars();
  void hideDockToolbars();
  // One heading button for the current document of a group, or one for
  // each document ("Environment/Dock Window Buttons" 0 or 1).
  void singleDocumentButton();
  void multipleDocumentButtons();

private slots:
  void buttonToggled(bool on);
  void allFilesMenuAboutToShow();
  void windowButtonClicked();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  bool dragEvent(QEvent *event);
  void startDrag(const QPoint &globalPos);
  void endDrag(const QPoint &globalPos, bool control);
  void trackTarget(const QPoint &globalPos, bool control);
  void writeState(QWidget *window, int index);
  void makeButton(QWidget *window);
  // The look of the window's heading button (and of the single button
  // while it is current): a modified document's is orange.
  void updateWindowButton(QWidget *window);
  void dropButton(QWidget *window);
  void buttonModeChanged();
  // Scrolls the heading's buttons so that the current window's is in view
  // (once the heading has laid them out).
  void revealCurrentButton();

  TolmToolButton *singleButton_;
  TolmPopupMenu *allFilesMenu_;
  QToolButton *allFilesButton_;
  QStackedWidget *windowStack_;
  WidgetStrip *buttonStrip_;
  QScrollArea *buttonClip_ = nullptr;
  QFrame *heading_;
  QList<QWidget *> windows_;
  QList<QWidget *> shownWindows_;
  QMap<QWidget *, TolmToolButton *> buttons_;
  QList<QWidget *> recentWindows_;
  TolmListView *dockHereList_;
  TolmPopupMenu *windowMenu_;
  QPointer<EnvironmentSettings> settings_;
  int settingConnection_ = -1;
  // 1: every document has its button; 0: the single button names the
  // current window.
  int buttonMode_ = 1;
};
