#pragma once
#include <QPixmap>
// The source navigator: a dock window listing the functions, variables,
// classes and typedefs libclang finds in the active project's sources,
// under one heading per category, narrowed by a search text; from a symbol
// the user goes to its definition or declaration or finds its references.
// The rows come from a SourceNavigatorModel.

#include "SourceNavigatorModel.h"
#include "TolmDockWindow.h"

#include <QPointer>

#include <functional>

class BuildLog;
class ClangInterface;
class QAction;
class QTreeWidgetItem;
class SearchBox;
class TolmListView;

class SourceNavigatorWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  enum State { NotIndexed = 0, Indexing = 1, Indexed = 2 };

  explicit SourceNavigatorWindow(QWidget *parent = nullptr);
  ~SourceNavigatorWindow() override;

  // The bridge to libclang (none: "No indexer") and the sources of the
  // active project (none: "No project").
  void setBridge(ClangInterface *bridge) { bridge_ = bridge; }
  void setSourceProvider(std::function<QList<ClangNavigator::ProjectSource>()> provider)
  {
    provider_ = std::move(provider);
  }

  QString defaultDockSite(const QString &) const override { return QStringLiteral("DockLeftMiddle"); }

  int state() const { return state_; }
  TolmListView *listView() const { return list_; }
  SearchBox *searchBox() const { return search_; }
  const SourceNavigatorModel &model() const { return model_; }
  QAction *action(const QString &text) const;
  // The log of the parses, made on first use (announced by logCreated).
  BuildLog *navigatorLog();

  // The picture shown in the list while the project is indexed: "Indexing"
  // over a bar filled by the fraction of the sources done.
  QPixmap indexingPicture(int done, int total) const;
  static int indexingBarFill(int done, int total);
  static constexpr int kIndexingBarWidth = 160;

signals:
  // Each time the progress picture changes, with the sources done so far.
  void indexingProgress(int done, int total);
  // Go to a 0-based place.
  void openLocation(const QString &file, int line, int column);
  // The references found for a symbol.
  void referencesFound(const QString &name, const std::vector<SourceNavigatorModel::Location> &places);
  // The log was made: for the output window to add as its "Source
  // Navigator" pane.
  void logCreated(BuildLog *log);
  // Show Source Navigator Log: the output window is to show the pane.
  void showLogRequested();

public slots:
  void update();
  void invalidate();
  void refresh();
  void stop();
  void filterTextChanged();
  void selectionChanged();
  void goToDefinition();
  void goToDeclaration();
  void findReferences();
  void showLog();

private:
  const SourceNavigatorModel::Entry *currentEntry() const;

  ClangInterface *bridge_ = nullptr;
  std::function<QList<ClangNavigator::ProjectSource>()> provider_;
  SourceNavigatorModel model_;
  QList<ClangNavigator::ProjectSource> sources_;
  TolmListView *list_;
  SearchBox *search_;
  QAction *goToDefinition_;
  QAction *goToDeclaration_;
  QAction *findReferences_;
  QAction *refresh_;
  QAction *stop_;
  QAction *showLog_;
  // The output window may own it once it is a pane there.
  QPointer<BuildLog> log_;
  QString message_ = QStringLiteral("No project");
  int state_ = NotIndexed;
  bool stopRequested_ = false;
};
