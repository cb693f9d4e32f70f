/*
 * Declares a window that is both a dockable display and the receiver of a memory dump: data comes
 * in through beginDump followed by dumpValue, the same pair of calls that MemoryWindowView offers.
 * In the other direction, the slots adjustAddress, delayedRefresh and entryChanged have the
 * signatures of the signals by which the view asks for another start address, asks for more
 * entries, or reports an edited value. Field texts and choices pass between the widgets and a
 * MemoryWindowSettings object through copyFieldsToSettings and applySettings.
 */
#pragma once
// The dock window of a range of target memory: an address expression, an
// optional size and number of columns, read through the current debugger
// and drawn by the view; the radix, entry width, layout and address order,
// an automatic refresh, editing in place, and per-project settings kept in
// the session.

#include "DebugWindowHost.h"
#include "DisplayWindow.h"
#include "MemoryDump.h"
#include "MemoryWindowSettings.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QComboBox;
class QDomDocument;
class QDomElement;
class QLabel;
class QToolButton;
class MemoryWindowView;
class TolmAction;
class TolmLineEdit;
class TolmPopupMenu;

class MemoryWindow : public DisplayWindow, public MemoryDump
{
  Q_OBJECT
public:
  MemoryWindow(DebugWindowHost *host, const QString &caption, QWidget *parent, const QString &name);
  ~MemoryWindow() override;

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;

  // The count is passed in and out: in the view's function of the same name, zero means as many
  // entries as fit, and the number chosen is written back for the reader to use.
  void beginDump(uint32_t address, int addressDigits, int width, uint32_t &count) override;
  void dumpValue(uint32_t address, uint64_t value) override;

  MemoryWindowView *view() const { return view_; }
  TolmLineEdit *addressEdit() const { return addressEdit_; }
  TolmLineEdit *sizeEdit() const { return sizeEdit_; }
  TolmLineEdit *columnsEdit() const { return columnsEdit_; }
  QComboBox *spaceCombo() const { return spaceCombo_; }
  TolmPopupMenu *contextMenu() const { return contextMenu_; }
  TolmPopupMenu *refreshMenu() const { return refreshMenu_; }
  QToolButton *refreshButton() const { return refreshButton_; }
  QTimer *refreshTimer() { return &refreshTimer_; }
  TolmAction *action(const QString &text) const;
  uint32_t address() const { return address_; }
  uint32_t size() const { return size_; }
  int dataSize() const { return dataSize_; }
  int refreshPeriod() const { return refreshPeriod_; }
  bool evaluateRequested() const { return evaluateRequested_; }
  // Null until a settings object has been chosen, so test the result before using it.
  const MemoryWindowSettings *currentSettings() const { return current_; }

  bool checkRange(uint32_t address, uint32_t byteCount);
  uint32_t evaluateExpression(const QString &text);
  void readRange(uint32_t &start, uint32_t &count) const;
  void refreshMemory();
  // The text of the context menu's enabling (connected target, selection).
  void prepareContextMenu();

  void resetSession();
  void saveSession(QDomDocument &document, QDomElement &element);
  void restoreSession(const QDomElement &element);

  // The most recently updated memory window, the target of locate requests.
  static MemoryWindow *mostRecent();

  // Saving and loading ranges of memory in the five file formats ("bin",
  // "srec", "hex", "txt", "lst"), and the export to a binary editor.
  void saveMemory(const QString &extension, uint32_t start, uint32_t count);
  void loadMemory(const QString &extension);
  // The file dialogs' and the main window's parts (tests answer them).
  using FileNameAsker = std::function<QString(QWidget *parent, bool save, const QString &filter)>;
  static void setFileNameAsker(FileNameAsker asker);
  using BinaryEditorOpener = std::function<void(const QString &name, const QByteArray &bytes)>;
  static void setBinaryEditorOpener(BinaryEditorOpener opener);

public slots:
  // These overloads hide any update() inherited from the base classes, so a plain repaint request
  // inside this class must name the base. Connecting to one by pointer needs qOverload.
  void update(unsigned address);
  void update(unsigned address, unsigned size);
  void update(const QString &locate, const QString &size);
  // The delta is in bytes and signed. The view sends lines times columns times entry size, so two
  // lines of 16 one-byte entries give 32, with the sign turned round when addresses are shown
  // descending.
  void adjustAddress(int delta);
  // The view's request for this is emitted from the middle of its own layout pass, so the reading
  // belongs after that pass, not inside it.
  void delayedRefresh();
  void saveToBinary();
  void saveToSRecord();
  void saveToIntelHex();
  void saveToTIHex();
  void saveToHex();
  void saveSelectionToBinary();
  void saveSelectionToSRecord();
  void saveSelectionToIntelHex();
  void saveSelectionToTIHex();
  void saveSelectionToHex();
  void loadFromBinary();
  void loadFromSRecord();
  void loadFromIntelHex();
  void loadFromTIHex();
  void loadFromHex();
  void exportToBinary();
  void copy();
  void sizeInBytesSelected(int bytes);
  void evaluate();
  void addressUpdated();
  void sizeUpdated();
  void columnsUpdated();
  void requestEvaluate();
  // The view takes 2, 8, 10 and 16 as they are and 11 as signed decimal.
  void setRadix(int radix);
  // In the view 0 shows data and text, 1 data alone, 2 text alone.
  void setLayout(int mode);
  void setAddressOrder(int order);
  void accessByDisplaySizeToggled(bool on);
  void addressSpaceChanged(int index);
  // The value is a reference because the view stores whatever it holds on return. That needs a
  // direct connection, since a queued one cannot hand a result back.
  void entryChanged(unsigned address, unsigned &value);
  void setRefreshPeriod(int period);
  void start(ProjectElement *project, const QString &configuration) override;
  void switched(ProjectElement *project, const QString &configuration) override;
  void reset() override;

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  TolmAction *makeAction(const QString &text, const QString &menuText, QActionGroup *group, int value);
  QToolButton *menuButton(const QString &name, const QString &tip, const QList<TolmAction *> &actions);
  void showChecked(QToolButton *button, QActionGroup *group);
  void saveDisplayed(const QString &extension);
  void saveSelection(const QString &extension);
  void copyFieldsToSettings();
  void applySettings(const MemoryWindowSettings &settings);
  QString memorySpace() const;
  int columnsNumber() const;
  SymbolicDebuggerInterface *debugger() const;
  bool connected() const;

  TolmLineEdit *addressEdit_ = nullptr;
  TolmLineEdit *sizeEdit_ = nullptr;
  TolmLineEdit *columnsEdit_ = nullptr;
  TolmPopupMenu *contextMenu_ = nullptr;
  QToolButton *refreshButton_ = nullptr;
  TolmAction *autoEvaluateAction_ = nullptr;
  TolmAction *accessByWidthAction_ = nullptr;
  QWidget *spaceStrip_ = nullptr;
  QComboBox *spaceCombo_ = nullptr;
  TolmPopupMenu *refreshMenu_ = nullptr;
  // Bytes in one entry; the initial values here and in refreshPeriod_ equal the defaults in
  // MemoryWindowSettings.
  int dataSize_ = 1;
  int refreshPeriod_ = 0;
  QTimer refreshTimer_;
  uint32_t address_ = 0;
  uint32_t size_ = 0;
  bool evaluateRequested_ = false;
  QToolButton *radixButton_ = nullptr;
  QToolButton *widthButton_ = nullptr;
  QToolButton *layoutButton_ = nullptr;
  QToolButton *orderButton_ = nullptr;
  QActionGroup *radixGroup_ = nullptr;
  QActionGroup *widthGroup_ = nullptr;
  QActionGroup *layoutGroup_ = nullptr;
  QActionGroup *orderGroup_ = nullptr;
  QList<TolmAction *> actions_;
  QList<TolmAction *> saveActions_, saveSelectionActions_, loadActions_;
  TolmAction *exportAction_ = nullptr;
  // Each object has its own allocation, so a raw pointer such as current_ survives growth of the
  // vector, but not removal of the entry it points to.
  std::vector<std::unique_ptr<MemoryWindowSettings>> settingsList_;
  MemoryWindowSettings *current_ = nullptr;
  MemoryWindowView *view_ = nullptr;
};
