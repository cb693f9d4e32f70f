#pragma once
// The tree list of variables and expressions of the watch, locals, globals
// and autos windows.  The debugger lists variables into it; each listing is
// merged into the rows already there, so that unchanged rows keep their
// place and display choices, changed values are marked (and their parents
// with them) and rows the listing no longer produces go.

#include "EvaluationContext.h"
#include "TolmListView.h"
#include "VariableListBuilder.h"

#include <QList>

#include <functional>

class EnvironmentSettings;
class QDialog;

class DebugWindowHost;
class QInputDialog;
class TolmAction;
class TolmPopupMenu;
class VariableViewItem;
class WidgetStrip;
class XMLElement;

class VariableView : public TolmListView, public VariableListBuilder
{
  Q_OBJECT
public:
  enum Flags { WatchFlag = 1 };
  enum Column { ExpressionColumn = 0, ValueColumn = 1, AddressColumn = 2, SizeColumn = 3, TypeColumn = 4 };

  VariableView(DebugWindowHost *host, QWidget *parent, int flags);
  ~VariableView() override;

  DebugWindowHost *host() const { return host_; }
  bool isWatchView() const { return (flags_ & WatchFlag) != 0; }

  // VariableListBuilder.
  void begin(const EvaluationContext &context, const ExpressionValue &value) override;
  int pointerDisplay(const QString &expression, const QString &pointeeType, uint32_t pointer,
                     uint32_t &elementCount) override;
  int arrayDisplay(const QString &expression, const QString &elementType, uint32_t &elementCount) override;
  void addValue(const QString &name, const QString &expression, const ExpressionValue &value,
                const QString &typeText, const QString &locationText) override;
  void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                    const QString &typeText, const QString &locationText, uint32_t size) override;
  void endStruct(void *handle) override;
  void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                   const QString &typeText, const QString &locationText, uint32_t size) override;
  void endArray(void *handle) override;
  void note() override;
  const void *listTemplate(const QString &expression) override;

  // Fills the list for the frame context (each concrete view lists its own).
  virtual void update(const EvaluationContext &context) = 0;

  void beginListing();
  void endListing();
  // The debugger lists the expression into the view; throws
  // ParserException (empty message) without a debugger.
  void evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression);
  QString formatValue(const ExpressionValue &value, int radix) const;
  void ageRows();
  void dropAgedRows(int level);

  // The current parent of merged rows (null: the top level) and the
  // emptied row the next new top-level row reuses.
  void setCurrentParent(VariableViewItem *row) { currentParent_ = row; }
  VariableViewItem *currentParent() const { return currentParent_; }
  void setSpareItem(VariableViewItem *row) { spareItem_ = row; }
  // The radix of "Environment/Debugger/Default Variable Display Mode".
  static int defaultRadix();
  // The value texts of the numeric rows written again, with the default
  // radix and floating-point format of the moment.
  void rewriteValues();
  QList<VariableViewItem *> topLevelRows() const;
  VariableViewItem *findTopLevel(const QString &expression) const;
  // Marks the row and its descendants stale (itself too when withSelf).
  static void markStale(VariableViewItem *row, bool withSelf);
  // Deletes every stale row below the parent (null: the whole list).
  void deleteStale(VariableViewItem *parent);

  // The list template of a row shown as a linked list, null when none.
  // The next-field name has no length limit.
  static QString listNextExpression(const QString &nextField);

  // The rich-text tooltip of a row; empty when no extended tip is asked
  // for.  Every text from the program is escaped.
  QString tipText(VariableViewItem *row) const;

  // Runs the input dialogs of the array and list displays (tests answer
  // them); null runs them modally.
  static std::function<int(QInputDialog &)> &dialogRunner();

  TolmPopupMenu *popupMenu() const { return popup_; }
  void addToStrip(WidgetStrip *strip);
  TolmAction *formatAction(int radix) const;
  // The pointer display actions: "String", "Array", "Value", "List".
  TolmAction *modeAction(const QString &name) const;
  // The context of the main window's current frame.
  EvaluationContext frameContext() const;
  // Where Locate Memory shows a row: the address text and the size in bytes
  // as decimal text (the main window gives them to a memory window).
  using MemoryLocator = std::function<void(const QString &address, const QString &size)>;
  static void setMemoryLocator(MemoryLocator locator);
  TolmAction *locateMemoryAction() const { return locateAction_; }
  // The properties of the current row, label and text, in the order the
  // properties dialog shows them; empty without a current row.
  QList<QPair<QString, QString>> propertyRows() const;
  // Runs the properties dialog (tests answer it); null runs it modally.
  using PropertiesRunner = std::function<int(QDialog &)>;
  static void setPropertiesRunner(PropertiesRunner runner);

public slots:
  void showAsBinary(bool on);
  void showAsOctal(bool on);
  void showAsDecimal(bool on);
  void showAsUnsigned(bool on);
  void showAsHexadecimal(bool on);
  void showAsAscii(bool on);
  void showAsString();
  void showAsArray();
  void showAsValue();
  void showAsList();
  // Writes the edited text of the Value column to the variable the row
  // names; a refused edit leaves the row as it was and says why.
  void renamedItem(QTreeWidgetItem *item, int column, const QString &text);
  void itemExpanded(QTreeWidgetItem *item);
  void dataSetToZero();
  void dataSetToOne();
  void dataIncrement();
  void dataDecrement();
  void dataInvert();
  void dataNegate();
  void deleteWatch();
  void deleteAllWatches();
  // Shows the current row's bytes in a memory window.
  void locateMemory();
  // Shows the current row's properties, read-only.
  void properties();
  void selectionChanged();
  void updateColumnWidths();

signals:
  // The program's state changed through the view (a data operation).
  void valuesChanged();

protected:
  bool viewportEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  // The empty row for typing a new watch (the watch window appends it).
  virtual void appendEmptyRow() {}
  // The questions of the array and list displays; false when cancelled.
  virtual bool askElementCount(unsigned current, unsigned &count);
  virtual bool askNextField(QString &nextField);
  // Tells the user why an edit was refused.
  virtual void refuse(const QString &text);

private:
  VariableViewItem *merge(const QString &name, const QString &expression, const ExpressionValue &value,
                          const QString &typeText, const QString &locationText, unsigned size, int bitSize,
                          bool aggregate = false);
  VariableViewItem *childByExpression(const QString &expression) const;
  void followPointee(const QString &expression, const QString *name);
  void setRadix(VariableViewItem *row, int radix);
  void formatRadix(int radix, bool on);
  void dataOperation(const QString &suffix);
  // Lists the row again with a new display mode (count 0: keep it).
  void relist(VariableViewItem *row, int mode, unsigned count, const QString &nextField);
  void programChanged();
  EvaluationContext rowContext(VariableViewItem *row) const;

  DebugWindowHost *host_;
  int flags_;
  VariableViewItem *currentParent_ = nullptr;
  VariableViewItem *spareItem_ = nullptr;
  EvaluationContext context_;
  bool pendingPointer_ = false, pendingArray_ = false, pendingString_ = false;
  // Pointer rows whose structure is being listed: the members come without
  // a row of their own and go under the pointer's row (outer: the parent
  // the listing was at).
  struct Pointee
  {
    VariableViewItem *row;
    VariableViewItem *outer;
  };
  QList<Pointee> pointees_;
  unsigned pendingCount_ = 0;
  QList<TolmAction *> formatActions_;
  QList<TolmAction *> modeActions_;
  TolmPopupMenu *popup_ = nullptr;
  TolmAction *locateAction_ = nullptr;
  EnvironmentSettings *settings_ = nullptr;
  int settingsConnection_ = -1;
  // One template per row shown as a list, by its expression.
  QMap<QString, XMLElement *> templates_;
};
