#pragma once
// The symbol browser: a dock window listing the symbols of a built program
// (the active project's executable, or each program loaded in the
// debugger), grouped by section, source file or class, or in name order,
// narrowed by a search text, with a choice of columns.  The rows come from
// a SymbolBrowserModel.

#include "SymbolBrowserModel.h"
#include "TolmDockWindow.h"

#include <QList>
#include <QPair>

#include <functional>

class EnvironmentSettings;
class ObjectFileInterface;
class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class SearchBox;
class TolmListView;

class SymbolsWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // The optional columns, in the order they follow "Name".
  enum Field { ValueField = 0, RangeField = 1, SizeField = 2, SectionField = 3, TypeField = 4 };
  using ObjectFiles = QList<QPair<QString, ObjectFileInterface *>>;

  explicit SymbolsWindow(QWidget *parent = nullptr);
  ~SymbolsWindow() override;

  // Where update() finds the programs to list: (file name, object file)
  // pairs, the object files kept alive by the provider.
  void setObjectFileProvider(std::function<ObjectFiles()> provider) { provider_ = std::move(provider); }
  // The programs a debug session has loaded, listed in place of the
  // provider's while it gives any; their object files belong to the
  // debugger.
  void setDebuggerObjectFileProvider(std::function<ObjectFiles()> provider)
  {
    debuggerProvider_ = std::move(provider);
  }
  // Lets go of the object files listed (the debugger is about to release
  // them): the list and the programs are emptied until the next update.
  void forgetObjectFiles();

  QString defaultDockSite(const QString &perspective) const override;

  TolmListView *listView() const { return list_; }
  QComboBox *executablesComboBox() const { return executables_; }
  SearchBox *searchBox() const { return search_; }
  const SymbolBrowserModel &model() const { return model_; }
  int grouping() const { return grouping_; }
  bool fieldShown(int field) const { return fields_[field]; }
  void setFieldShown(int field, bool on);
  QAction *action(const QString &objectName) const;
  // The column headers shown, "Name" first.
  QStringList columnTitles() const;

  // What the Properties dialog lists for the current symbol, in order:
  // (label, text) pairs; none without a symbol.
  QList<QPair<QString, QString>> propertyRows() const;

  // Where the find-in-files commands search.
  enum FindScope { ProjectScope = 2, SolutionScope = 3 };

signals:
  // Go To Definition: the source file and its 1-based line.
  void openSource(const QString &file, int line);
  // The symbol commands, for the main window and the debugger to carry out:
  // the memory window at the symbol's address and size, the disassembly at
  // its address, a watch of its name (with its source place), the
  // breakpoint form with its name as the expression, a text search for its
  // name over the project or the solution.
  void locateMemoryRequested(quint32 address, quint32 size);
  void locateDisassemblyRequested(quint32 address);
  void addToWatchRequested(const QString &name, const QString &file, int line);
  void expressionBreakpointRequested(const QString &expression);
  void findInFilesRequested(const QString &text, int scope);
  // Export as Text: the list as the user sees it, for a new text editor.
  void exportText(const QString &text);

public slots:
  void update();
  void invalidate();
  void find();
  void groupByType();
  void groupBySection();
  void groupBySourceFile();
  void groupByNone();
  void cycleGroupByType();
  void columnDisplayChanged();
  void setUpColumns();
  void setUpGrouping();
  void noColumns();
  void allColumns();
  void selectionChanged(QTreeWidgetItem *item);
  void goToDefinition();
  void executableSelected(int index);
  // A setting changed: the grouping, or the fields shown.
  void settingChanged(const QString &key);
  void locateMemory();
  void locateDisassembly();
  void addToWatch();
  void setExpressionBreakpoint();
  void findInProject();
  void findInSolution();
  void exportAsText();
  // A read-only dialog of the current symbol's name, place, size and type.
  void properties();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void setGrouping(int grouping);
  void addRow(const SymbolBrowserModel::Row &row, QTreeWidgetItem *parent);
  const SymbolBrowserModel::Row *currentRow() const;

  std::function<ObjectFiles()> provider_;
  std::function<ObjectFiles()> debuggerProvider_;
  ObjectFiles objects_;
  SymbolBrowserModel model_;
  TolmListView *list_;
  QComboBox *executables_;
  SearchBox *search_;
  QToolButton *groupButton_;
  QToolButton *fieldsButton_;
  QMenu *fieldsMenu_;
  QActionGroup *groupingActions_;
  QAction *groupActions_[4];
  QAction *fieldActions_[5];
  QAction *goToDefinition_;
  QAction *findInProject_;
  QAction *findInSolution_;
  QAction *addToWatch_;
  QAction *breakpoint_;
  QAction *disassembly_;
  QAction *memory_;
  QAction *export_;
  QAction *properties_;
  bool fields_[5] = {false, true, true, false, false};
  int grouping_ = SymbolBrowserModel::BySection;
  EnvironmentSettings *settings_ = nullptr;
  int settingsConnection_ = -1;
  bool writingSettings_ = false;
  bool upToDate_ = false;
  bool settingColumns_ = false;
};
