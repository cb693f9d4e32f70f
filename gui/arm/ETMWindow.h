#pragma once
// The ETM registers window: the trace and debug hardware of the connected
// ARM core as a tree of register groups, registers and bit fields.  Each
// register row reads its value when the display is refreshed; a value the
// user edits is written back.  The tree follows what the debug interface
// reports (ETMRegisterModel); the reads and writes go through an access
// object that the main window installs for the ARM target.

#include "DebugWindowHost.h" // DisplayWindow.h needs the complete host type
#include "DisplayWindow.h"
#include "ETMRegisterModel.h"

class QTreeWidgetItem;

// How the window reaches the hardware of the current target.
class ETMRegisterAccess
{
public:
  virtual ~ETMRegisterAccess() = default;
  // What the debug interface reports; false without an ARM hardware target
  // or without its debug interface.
  virtual bool describe(ETMTargetDescription &description) = 0;
  // False when the register cannot be read.
  virtual bool readRegister(int component, uint32_t index, uint32_t &value) = 0;
  virtual void writeRegister(int component, uint32_t index, uint32_t value) = 0;
};

class ETMWindow : public DisplayWindow
{
  Q_OBJECT
public:
  ETMWindow(DebugWindowHost *host, QWidget *parent);
  ~ETMWindow() override;

  static ETMWindow *instance();

  void setAccess(ETMRegisterAccess *access) { access_ = access; }
  TolmListView *listView() const { return list_; }
  // The tree as built, and the event resource list of its ETM.
  const QList<ETMGroup> &groups() const { return groups_; }
  const QList<QPair<QString, int>> &eventResources() const { return resources_; }

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  void addPopupItems(TolmPopupMenu *menu) override;
  bool canSaveText() const override { return true; }
  QStringList textLines() const override;

public slots:
  void switched(ProjectElement *project, const QString &configuration) override;
  void clearRegister();

private slots:
  void itemChanged(QTreeWidgetItem *item, int column);

private:
  void rebuild();
  void refreshRegister(QTreeWidgetItem *item);
  const ETMRegister *registerOf(QTreeWidgetItem *item) const;

  TolmListView *list_;
  ETMRegisterAccess *access_ = nullptr;
  QList<ETMGroup> groups_;
  QList<QPair<QString, int>> resources_;
  bool filling_ = false;
};
