#pragma once
// Find in files: the dock window with the find field, the scope, the
// options and the result log, one row per file with a match and one row per
// matching line under it.  The results are a build log's, so that a row
// opens its match (double click, Return, the log's context menu) and the
// main window's next and previous location step through them.  Folder
// searches run on a worker thread and their rows arrive while the window
// stays responsive; "Stop" ends a search.  Replacing works on open
// documents only, through the editors' replace-all.

#include "FindParameters.h"
#include "OutputWindow.h"
#include "TolmDockWindow.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Bookmark;
class BuildLog;
class CodeEdit;
class DisclosureWidget;
class FileSearch;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QTreeWidget;
class SearchBox;
class TolmToolButton;
struct FileSearchResult;

class FindWindow : public TolmDockWindow, public LocateInterface {
  Q_OBJECT
public:
  enum Scope {
    CurrentDocument = 0, AllOpenDocuments, CurrentProject, EntireSolution, SingleFolder, FolderTree, AllProviders
  };
  explicit FindWindow(QWidget *parent = nullptr);
  ~FindWindow() override;

  QString defaultDockSite(const QString &perspective) const override;

  // Where the documents and the project files come from (the IDE sets them).
  void setCurrentEditorSource(std::function<CodeEdit *()> source) { currentEditor_ = std::move(source); }
  void setOpenEditorsSource(std::function<QList<CodeEdit *>()> source) { openEditors_ = std::move(source); }
  // (solution: false for the active project, true for the whole solution,
  // dependencies) -> the files.
  void setProjectFilesSource(std::function<QStringList(bool, bool)> source) { projectFiles_ = std::move(source); }
  // Expands the macros of a folder ("$(SolutionDir)"); unchanged without one.
  void setFolderExpander(std::function<QString(const QString &)> expander) { expandFolder_ = std::move(expander); }

  // Runs a search; false when one is already running.
  bool find(const FindParameters &request);
  FindParameters currentRequest() const;
  bool isSearching() const { return searching_; }
  bool wasInterrupted() const { return interrupted_; }
  int filesWithMatches() const { return files_; }
  int matchingLines() const { return lines_; }
  int filteredOut() const { return filtered_; }
  QString statusText() const;
  QTreeWidget *resultList() const;
  BuildLog *resultLog() const { return log_; }
  QComboBox *findField() const { return findField_; }
  QComboBox *replaceField() const { return replaceField_; }
  QComboBox *lookInField() const { return lookIn_; }
  QComboBox *fileMatchField() const { return fileMatch_; }
  QComboBox *folderField() const { return folder_; }
  SearchBox *refineField() const { return refine_; }
  // The share of the search's files done, drawn behind the results filter
  // box's hint; 0 shows none.
  void setSearchProgress(double fraction);
  TolmToolButton *findAllButton() const { return findAll_; }
  TolmToolButton *replaceAllButton() const { return replaceAll_; }
  DisclosureWidget *optionsHeader() const { return optionsHeader_; }
  QCheckBox *matchCaseBox() const { return matchCase_; }
  QCheckBox *wholeWordBox() const { return wholeWord_; }
  QCheckBox *regExpBox() const { return regExp_; }

public slots:
  void findAllOrStop();
  void findAll();
  void replaceAll();
  void stopFind();
  void findStringChanged(const QString &text);
  void findStringReturnPressed();
  void filterResults();
  void updateTitle();
  void updateAppearance();
  // The next and previous match of the results, as the log steps.
  bool locateNext() override;
  bool locatePrevious() override;

signals:
  // A match was located: its file, line (from 1) and column (from 1).
  void locateBookmark(const Bookmark &bookmark);
  // "No more tags" and the like, for the status bar.
  void note(const QString &text);
  void searchStarted();
  void searchFinished();

private:
  void beginSearch();
  void endSearch();
  void addResult(const FileSearchResult &result);
  void finishRows();
  void updateStatus();
  void resultsCleared();
  QCheckBox *settingBox(const QString &text, const QString &key);

  std::function<CodeEdit *()> currentEditor_;
  std::function<QList<CodeEdit *>()> openEditors_;
  std::function<QStringList(bool, bool)> projectFiles_;
  std::function<QString(const QString &)> expandFolder_;

  QComboBox *findField_ = nullptr;
  QComboBox *replaceField_ = nullptr;
  QComboBox *lookIn_ = nullptr;
  QComboBox *fileMatch_ = nullptr;
  QComboBox *folder_ = nullptr;
  QLabel *folderLabel_ = nullptr;
  QFrame *options_ = nullptr;
  QFrame *folderBox_ = nullptr;
  DisclosureWidget *optionsHeader_ = nullptr;
  QCheckBox *matchCase_ = nullptr;
  QCheckBox *wholeWord_ = nullptr;
  QCheckBox *regExp_ = nullptr;
  QCheckBox *dependencies_ = nullptr;
  TolmToolButton *findAll_ = nullptr;
  TolmToolButton *replaceAll_ = nullptr;
  SearchBox *refine_ = nullptr;
  BuildLog *log_ = nullptr;

  int files_ = 0;
  int lines_ = 0;
  int filtered_ = 0;
  bool interrupted_ = false;
  bool searching_ = false;
  FindParameters request_;
  std::shared_ptr<FileSearch> search_;
  std::thread worker_;
};
