#pragma once
// The outline window: a dock window showing the structure of the file in
// the active text editor (the declarations of a C or C++ file, the element
// tree of an XML or HTML document) beside a preview of it.  Clicking a row
// takes the editor to the row's line; the row covering the caret is drawn
// bold and selected.  The rows come from an OutlineModel.

#include "OutlineModel.h"
#include "TolmDockWindow.h"

#include <QPointer>

class CodeEdit;
class DatasheetPane;
class QPainter;
class EnvironmentSettings;
class QAction;
class QStackedWidget;
class QTextBrowser;
class QTreeWidgetItem;
class TolmListView;

class OutlineWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit OutlineWindow(QWidget *parent = nullptr);
  ~OutlineWindow() override;

  // The editor whose file is shown, or none.  While the window is hidden
  // the editor is forgotten and the list cleared.
  void setEditor(CodeEdit *editor);
  CodeEdit *editor() const;

  QString defaultDockSite(const QString &) const override { return QStringLiteral("DockLeftMiddle"); }

  TolmListView *listView() const { return list_; }
  QTextBrowser *helpView() const { return help_; }
  // The register datasheet of a memory map, and the registers laid out on
  // it.
  DatasheetPane *datasheetView() const { return datasheet_; }
  const std::vector<OutlineModel::RegisterLayout> &registerLayout() const { return registers_; }
  // What the preview view shows: the help view, or the datasheet of a
  // memory map.
  QWidget *previewPage() const { return previewPage_; }
  QStackedWidget *stack() const { return stack_; }
  const OutlineModel &model() const { return model_; }
  QAction *structureAction() const { return structure_; }
  QAction *previewAction() const { return previewToggle_; }
  QAction *refreshAction() const { return refresh_; }
  // The row shown bold for the caret.
  QTreeWidgetItem *caretItem() const { return caretItem_; }

signals:
  // A row was chosen: the editor moved to the 1-based line.
  void navigated(int line, const QString &name);

public slots:
  void refresh();
  void syncStructure();
  void editingFinished();
  void viewStructureToggled(bool on);
  void viewPreviewToggled(bool on);
  void doubleClicked(QTreeWidgetItem *item);
  void itemPressed(QTreeWidgetItem *item, int column);
  // The editor's file was saved: with the refresh mode "On Save" the
  // outline of that editor is rebuilt.
  void editorSaved(CodeEdit *editor);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void detachEditor();
  void showDatasheet();
  void paintDatasheet(QPainter &p, const QRect &area);
  void rebuild();
  // Widens the column to the widest row that is shown.
  void fitColumn();
  void addRows(const std::vector<std::unique_ptr<OutlineModel::Row>> &rows, QTreeWidgetItem *parent);

  QPointer<CodeEdit> editor_;
  OutlineModel model_;
  QString builtText_;
  TolmListView *list_;
  QTextBrowser *help_;
  DatasheetPane *datasheet_;
  QWidget *previewPage_;
  std::vector<OutlineModel::RegisterLayout> registers_;
  int datasheetShift_ = 0;
  QStackedWidget *stack_;
  QAction *structure_;
  QAction *previewToggle_;
  QAction *refresh_;
  QTreeWidgetItem *caretItem_ = nullptr;
  int widestRow_ = 0;
  EnvironmentSettings *settings_ = nullptr;
  int settingsConnection_ = -1;
  QMetaObject::Connection savedConnection_;
};
