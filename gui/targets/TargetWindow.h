#pragma once
// The Targets window: the user's target connections, one row each, over a
// TargetDefinitionList.  From it the user creates, copies, renames, deletes
// and marks favourite connections, connects and disconnects them (through
// the main window, which owns the one connected target), works on target
// memory, explores a JTAG chain and edits a connection's properties.

#include "TolmDockWindow.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class LoadFileFactory;
class QMenu;
class TolmDialog;
class QPoint;
class QTreeWidgetItem;
class TargetDefinitionList;
class TargetDefinitionStore;
class TargetInterface;
class TargetInterfaceFactory;
class PropertyOperations;
class PropertyValueList;
class TargetWindowHost;
class TolmAction;
class TolmListView;

class TargetWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // Where the window's operations reach the main window.
  TargetWindowHost *host() const { return host_; }
  // The file dialogs' seam: (caption, filter, suggested name, saving) →
  // the chosen path, empty for cancel.
  typedef std::function<QString(const QString &, const QString &, const QString &, bool)> FileChooser;

  TargetWindow(QWidget *parent, TargetInterfaceFactory *factory, TargetDefinitionStore *store,
               TargetWindowHost *host, const QString &defaultsPath);
  ~TargetWindow() override;

  static TargetWindow *instance();

  TargetDefinitionList &targets() { return *list_; }
  TolmListView *listView() const { return view_; }
  TolmAction *action(const QString &objectName) const { return actions_.value(objectName); }
  QMenu *connectMenu() const { return connectMenu_; }
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  QString defaultDockSite(const QString &perspective) const override;

  TargetInterface *findTargetByName(const QString &name) const;
  TargetInterface *currentTargetInterface() const;
  QTreeWidgetItem *itemOf(const TargetInterface *target) const;
  // The context menu as it would show for the row (null: the empty area).
  QMenu *buildContextMenu(QTreeWidgetItem *row);
  // The badge text of a row: "Connected", "Present", "%1 Present" or empty.
  QString badgeText(int row) const;
  // The last error a command reported (also shown in a message box).
  const QString &lastError() const { return lastError_; }

public slots:
  void load();
  void save();
  void refresh();
  void targetSelectionChanged();
  void targetProperties();
  void connectSelectedTargetInterface();
  void disconnectSelectedTargetInterface();
  void disconnectConnectedTargetInterface();
  void reconnectSelectedTargetInterface();
  void reconnectConnectedTargetInterface();
  void resetSelectedTargetInterface();
  void resetConnectedTargetInterface();
  void connectTargetInterfaceByIndex(int index);
  void ensureTargetInterfaceVisible(TargetInterface *target);
  void toggleFavorite();
  void newTarget(int typeIndex);
  void restoreDefaultTargets();
  void exportTargetDefinitions();
  void importTargetDefinitions();
  void copy();
  void paste();
  void rename();
  void del();
  void selectTarget(int index);
  void executeTargetInterfaceMenuEntry(int id);
  void contextMenuRequested(const QPoint &point);
  void itemRenamed(QTreeWidgetItem *item, int column);
  // Rebuilds the connect menu: a connection chooser 370 pixels wide.
  void targetMenuAboutToShow();

  // The memory and JTAG commands (TargetWindowOperations.cpp).
  void eraseAllConnectedTargetInterface();
  void blankCheckAllConnectedTargetInterface();
  void lockAllConnectedTargetInterface();
  void unlockAllConnectedTargetInterface();
  void eraseRangeConnectedTargetInterface();
  void lockRangeConnectedTargetInterface();
  void unlockRangeConnectedTargetInterface();
  void exploreSelectedTargetInterface();
  void showProgrammingDialog();
  void showUploadDialog();
  void downloadLoadFile(int typeIndex);
  void verifyLoadFile(int typeIndex);

public:
  // The "&Download File" and "&Verify File" submenus as they would show.
  QMenu *buildLoadFileMenu(bool verify, QWidget *parent);
  // The load-file file dialog's seam: (caption, filter) -> path.
  void setLoadFileChooser(std::function<QString(const QString &, const QString &)> chooser)
  {
    loadFileChooser_ = std::move(chooser);
  }
  // The load-file types the programming dialog offers.
  void setLoadFileFactory(LoadFileFactory *factory) { loadFiles_ = factory; }
  // The dialogs' seam for tests: runs the dialog (filled by the caller) and
  // answers whether it was accepted; empty: the dialog is shown.
  void setDialogRunner(std::function<bool(TolmDialog &)> runner) { dialogRunner_ = std::move(runner); }
  // The texts last used in the programming and upload dialogs, kept with
  // the session: region, file name, file type, address, size, action.
  QStringList programValues() const { return programValues_; }
  void setProgramValues(const QStringList &values) { programValues_ = values; }
  QStringList uploadValues() const { return uploadValues_; }
  void setUploadValues(const QStringList &values) { uploadValues_ = values; }

protected:
  void timerEvent(QTimerEvent *event) override;

private:
  TolmAction *makeAction(const QString &objectName, const QString &text, const char *slot);
  void updateActions();
  void refill(int selectRow);
  int currentRow() const;
  void showError(const QString &text);
  bool targetConnected() const;
  void connectTarget(TargetInterface *target);
  void applyRow(QTreeWidgetItem *item, int row);

  std::unique_ptr<TargetDefinitionList> list_;
  // The selected target's values while the properties window shows them.
  std::unique_ptr<PropertyValueList> shownProperties_;
  std::unique_ptr<PropertyOperations> propertyObserver_;
  void showSelectedProperties();
  // Takes the values from the properties window before their targets go.
  void releaseShownProperties();
  TargetWindowHost *host_;
  QString defaultsPath_;
  TolmListView *view_ = nullptr;
  QMap<QString, TolmAction *> actions_;
  FileChooser chooser_;
  QStringList extrasEntries_;
  TargetInterface *extrasTarget_ = nullptr;
  TargetInterface *connectionMenuTarget_ = nullptr;
  QStringList connections_;
  QString lastError_;
  bool runDialog(TolmDialog &dialog);
  template <typename Work> void onConnected(Work work);

  QMenu *connectMenu_ = nullptr;
  LoadFileFactory *loadFiles_ = nullptr;
  std::function<bool(TolmDialog &)> dialogRunner_;
  std::function<QString(const QString &, const QString &)> loadFileChooser_;
  QStringList programValues_;
  QStringList uploadValues_;
  int timer_ = 0;
  bool filling_ = false;
};
