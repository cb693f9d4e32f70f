#pragma once
// The repository explorer: the repository's directories as a tree beside
// the files of the current one, listed through the active provider under
// the source-control lock; a directory's context menu makes a new
// directory in the repository or refreshes the directory.

#include "TolmDialog.h"
#include "TolmListViewItem.h"

#include <functional>

class SourceCodeControlExplorer;
class SourceCodeControlSystemProviderInterface;
class TolmListView;
class QPoint;
class QTreeWidgetItem;

// A directory of the repository: its path (the parent's path, "/" and its
// own name; a top-level row is given its path), whether its files were
// listed, and the names listed.
class SourceCodeControlExplorerDirectoryItem : public TolmListViewItem
{
public:
  SourceCodeControlExplorerDirectoryItem(SourceCodeControlExplorerDirectoryItem *parent, const QString &name,
                                         SourceCodeControlExplorer *explorer);
  SourceCodeControlExplorerDirectoryItem(QTreeWidget *list, const QString &repositoryPath,
                                         SourceCodeControlExplorer *explorer);

  const QString &repositoryPath() const { return path_; }
  bool filesListed() const { return filesListed_; }
  const QStringList &fileNames() const { return files_; }
  bool subdirectoriesListed() const { return subdirectoriesListed_; }
  // Lists the subdirectories on the first opening (a directory without any
  // loses its expand mark), then opens the row.
  void setOpen(bool open);
  // The row's folder picture for its state.
  void updateIcon();

private:
  friend class SourceCodeControlExplorer;
  QString path_;
  bool filesListed_ = false;
  bool subdirectoriesListed_ = false;
  QStringList files_;
  SourceCodeControlExplorer *explorer_;
};

class SourceCodeControlExplorerFileItem : public TolmListViewItem
{
public:
  SourceCodeControlExplorerFileItem(QTreeWidget *list, const QString &name);
};

class SourceCodeControlExplorer : public TolmDialog
{
  Q_OBJECT
public:
  SourceCodeControlExplorer(QWidget *parent, const QString &heading, SourceCodeControlSystemProviderInterface *provider,
                            bool withChooser);
  ~SourceCodeControlExplorer() override;

  TolmListView *directories() const { return directories_; }
  TolmListView *files() const { return files_; }
  SourceCodeControlSystemProviderInterface *provider() const { return provider_; }
  // The repository path of the current directory row; empty without one.
  QString currentDirectoryPath() const;
  // The current file row's name; empty without one.
  QString currentFileName() const;

  // Lists a directory row's subdirectories under it; false (reported) when
  // the provider fails.
  bool listSubdirectories(SourceCodeControlExplorerDirectoryItem *item);
  // The context menu's two commands on a directory row.
  void newDirectory(SourceCodeControlExplorerDirectoryItem *item);
  void refreshDirectory(SourceCodeControlExplorerDirectoryItem *item);

  // Asks for the new directory's name ("New", "Name:"); false when
  // cancelled.  Tests install their own; returns the previous one.
  typedef std::function<bool(QWidget *parent, QString &name)> NameAsker;
  static NameAsker setNameAsker(NameAsker asker);

public slots:
  void directorySelected(QTreeWidgetItem *item);
  void contextMenuRequested(QTreeWidgetItem *item, const QPoint &position, int column);

private:
  SourceCodeControlSystemProviderInterface *provider_;
  TolmListView *directories_ = nullptr;
  TolmListView *files_ = nullptr;
};
