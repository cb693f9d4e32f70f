#pragma once
// The IDE's main window: the menu bar and tool bars the GUI description
// gives, the dock windows, the status bar, messages to the user and the
// restart request.

#include "FileTypes.h"
#include "PathMap.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

class Actions;
class FluentRibbon;
class GUIBuilder;
class TolmAction;
class TolmDockWindow;
class TolmToolBar;

class TolmWindow : public QMainWindow, public FileTypeHandler
{
  Q_OBJECT
public:
  TolmWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent = nullptr);
  ~TolmWindow() override;

  static TolmWindow *instance();

  // Menus and tool bars from the description, then the connections of the
  // commands this window carries out.
  void loadGUIConfiguration();
  void makeConnections();

  bool isRestartRequested() const { return restartRequested_; }
  void requestRestart();

  void displayError(const QString &text);
  void showMessage(const QString &text);

  // The dock windows by their registered names.
  void registerDockWindow(const QString &name, TolmDockWindow *window);
  TolmDockWindow *dockWindow(const QString &name) const { return named_.value(name); }
  void hideWindow(TolmDockWindow *window);
  QList<TolmToolBar *> toolBars() const { return toolBars_; }
  // The command table.
  Actions *actions() const { return actions_; }
  FluentRibbon *ribbon() const { return ribbon_; }
  FileTypeRegistry &fileTypes() { return fileTypes_; }
  PathMap &pathMap() { return pathMap_; }
  QString templatesFile() const { return templatesFile_; }
  // The last message another instance sent.
  QString lastMessage() const { return lastMessage_; }

  // Whether the program may close, or a solution be replaced: nothing is
  // open in this frame that could be lost.
  bool okToClose(const QString &operation);

public slots:
  void handleMessage(const QString &message);
  void restart();
  void restoreDefaultWindowSettingsClicked();
  void restoreDefaultEnvironmentSettingsClicked();
  void keyboardMapClicked();
  void helpAboutClicked();
  void crashTestClicked();

signals:
  void messageHandled(const QString &message);

private:
  GUIBuilder *builder_;
  Actions *actions_ = nullptr;
  FluentRibbon *ribbon_ = nullptr;
  QString templatesFile_;
  bool restartRequested_ = false;
  QMap<QString, TolmDockWindow *> named_;
  QList<TolmToolBar *> toolBars_;
  FileTypeRegistry fileTypes_;
  PathMap pathMap_;
  QString lastMessage_;
};

// The dock windows of the frame, as placeholders where a window is not
// built yet.
void createDockWindows(TolmWindow *window);
