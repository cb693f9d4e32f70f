#pragma once
// A dock window of the main window: a caption, an action base name (the %1
// of its commands "Focus%1", "Show%1", "Hide%1" and "Toggle%1", children of
// the main window) and an object name that is also the key of its saved
// state.  The subclass fills mainLayout(); toolStrip() makes the tool strip
// on first request, shown or hidden by the window's "Dock Toolbar" setting.
// defaultDockSite() tells per perspective in which dock site the window
// lives: a site name with "*" (shown) or "^" (shown and current) before it,
// or none (hidden).

#include <QDockWidget>
#include <QMap>
#include <QPointer>

#include <functional>

class EnvironmentPropertyValue;
class PropertyClass;
class QVBoxLayout;
class TolmAction;
class WidgetStrip;

class TolmDockWindow : public QDockWidget
{
  Q_OBJECT
public:
  TolmDockWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name,
                 const QPixmap &icon = QPixmap());
  ~TolmDockWindow() override;

  // The caption without "&" marks, as used in texts and setting keys.
  QString caption() const { return caption_; }
  QString actionName() const { return actionName_; }
  TolmAction *showAction() const { return show_; }
  TolmAction *hideAction() const { return hide_; }
  TolmAction *toggleAction() const { return toggle_; }
  TolmAction *focusAction() const { return focus_; }

  QVBoxLayout *mainLayout() const { return mainLayout_; }
  WidgetStrip *toolStrip();
  bool hasToolStrip() const { return toolStrip_ != nullptr; }
  EnvironmentPropertyValue *dockToolbarSetting() const { return dockToolbarSetting_; }

  virtual QString defaultDockSite(const QString &perspective) const;
  QString dockSiteName(const QString &perspective) const;
  int defaultState(const QString &perspective) const;

  void setIcon(const QPixmap &icon);
  // Shown: in a group, among its shown windows (current or not).
  bool isShownWindow() const;

  // The commands of a window made on first use: "Focus%1", "Show%1",
  // "Hide%1" and "Toggle%1" exist (children of owner) before the window,
  // and Focus, Show and Toggle on make it with make() and act on it; the
  // window made later with the same owner and action name takes them over.
  static void reserveCommands(QObject *owner, const QString &caption, const QString &actionName,
                              std::function<TolmDockWindow *()> make);

  // Where start-up progress texts go ("Creating %1...").
  static void setProgressHandler(void (*handler)(const QString &text));
  // A start-up progress text of another step, where the handler sends it.
  static void showProgress(const QString &text);

public slots:
  void showWindow();
  void hideWindow();
  void toggleWindow();
  void focusWindow();
  void showToolbar();
  void hideToolbar();
  void settingChanged(const QString &key);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  // Tab and Shift+Tab move the focus among this window's own widgets only;
  // the key is always taken, also when no other widget can have the focus.
  bool focusNextPrevChild(bool next) override;

private:
  void followVisibility(bool on);

  QString caption_;
  QString actionName_;
  QVBoxLayout *mainLayout_;
  WidgetStrip *toolStrip_ = nullptr;
  PropertyClass *toolbarClass_ = nullptr;
  EnvironmentPropertyValue *dockToolbarSetting_ = nullptr;
  int settingConnection_ = -1;
  TolmAction *show_;
  TolmAction *hide_;
  TolmAction *toggle_;
  // The commands belong to the main window, which may delete them first.
  QPointer<QObject> toggleAlive_;
  TolmAction *focus_;
};

// The per-perspective state of a dock window ("Hide", "Show", "Active":
// index 0, 1, 2) and the object name of the window group that hosts it;
// one setting per perspective and caption, made on first use.
EnvironmentPropertyValue *dockWindowState(const QString &perspective, const TolmDockWindow *window);
EnvironmentPropertyValue *dockSiteHost(const QString &perspective, const TolmDockWindow *window);
// The same settings of a window not made yet, by its caption (without "&")
// and its default state and site in the perspective.
EnvironmentPropertyValue *dockWindowState(const QString &perspective, const QString &caption, int defaultState);
EnvironmentPropertyValue *dockSiteHost(const QString &perspective, const QString &caption, const QString &defaultSite);
