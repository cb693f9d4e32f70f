#pragma once
// The references window: the places where a symbol is referenced, found
// through the symbol index, in a result log of its own (one group row per
// file, one row per reference) so that locating the next and previous
// result works on it as on the build log.  A search box narrows the rows.

#include "SourceNavigatorModel.h"
#include "TolmDockWindow.h"

#include <vector>

class Bookmark;
class BuildLog;
class SearchBox;
class TolmListView;

class ReferencesWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit ReferencesWindow(QWidget *parent = nullptr);
  ~ReferencesWindow() override;

  QString defaultDockSite(const QString &) const override { return QStringLiteral("DockLeftMiddle"); }
  // Wide enough for a reference row (file, line and the source text): the
  // width the pane asks for, never one it forces on the main window.
  QSize sizeHint() const override;
  // Docked beside the editors and narrower than its rows: the dock column
  // widens to them within the main window (up to half of it), whose own
  // size stays.
  void widenToRows();

  BuildLog *resultLog() const { return log_; }
  SearchBox *searchBox() const { return search_; }
  TolmListView *listView() const;
  // Whether the symbol index is there: without it the list says so and
  // filtering does nothing.
  void setIndexerAvailable(bool available);
  bool indexerAvailable() const { return indexer_; }
  // The rows hidden by the last filtering.
  int hiddenCount() const { return hidden_; }
  // The number of references listed, and of files they are in.
  int matchCount() const { return matches_; }
  int fileCount() const { return files_; }

signals:
  void locateBookmark(const Bookmark &bookmark);

public slots:
  // Lists the references of the named symbol: each place once, with its
  // source line (leading spaces left out) and the name highlighted.
  void showReferences(const QString &name, const std::vector<SourceNavigatorModel::Location> &places);
  void filterResults();
  void clear();
  bool locateNext();
  bool locatePrevious();

private:
  SearchBox *search_;
  BuildLog *log_;
  QString symbol_;
  bool indexer_ = true;
  int hidden_ = 0;
  int matches_ = 0;
  int files_ = 0;
};
