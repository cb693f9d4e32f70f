#pragma once

#include "TolmDialog.h"
#include "TolmListViewItem.h"
#include "VirtualStore.h"

#include <QFileInfo>

class EnvironmentPropertyValue;
class QToolButton;
class SearchBox;
class TolmListView;

// One row of the project open dialog: a file, folder or root with its
// size, time of change and folder.
class ProjectOpenItem : public TolmListViewItem
{
public:
  enum { ItemType = QTreeWidgetItem::UserType + 78 };
  ProjectOpenItem(QTreeWidget *list, const QFileInfo &info, const QString &displayText, const QString &directory,
                  const QPixmap *icon);
  const QFileInfo &info() const { return info_; }

private:
  QFileInfo info_;
};

// The dialog that opens a file of the solution by name: place buttons, the
// entries of the chosen place filtered by the typed name, back and forward.
class ProjectOpenDialog : public TolmDialog
{
  Q_OBJECT
public:
  ProjectOpenDialog(QWidget *parent, int locationType, HistoryManager *files, HistoryManager *projects,
                    const VirtualStoreSources &sources = {});
  ProjectOpenDialog(QWidget *parent, const QDir &directory, HistoryManager *files, HistoryManager *projects,
                    const VirtualStoreSources &sources = {});

  ~ProjectOpenDialog() override;

  VirtualStore *store() { return &store_; }
  TolmListView *listView() const { return list_; }
  SearchBox *searchBox() const { return search_; }
  // The place buttons' texts, in order (separators as "-").
  QStringList placeButtons() const;
  // The file the dialog was accepted on (empty until then).
  const QString &chosenFile() const { return chosen_; }
  QString namePart() const { return name_; }
  QString extensionPart() const { return extension_; }

public slots:
  void refreshVisuals();
  void textChanged(const QString &text);
  void openFile();
  void forwardToMyProjects();
  void forwardToFilesInProject();
  void forwardToFilesInSolution();
  void headerClicked(int section);
  void selectionChanged();

signals:
  void fileChosen(const QString &path);

private:
  void build(bool solutionLoaded);

  VirtualStore store_;
  QString name_;
  QString extension_;
  QToolButton *back_ = nullptr;
  QToolButton *forward_ = nullptr;
  TolmListView *list_ = nullptr;
  SearchBox *search_ = nullptr;
  QWidget *places_ = nullptr;
  EnvironmentPropertyValue *match_ = nullptr;
  QString chosen_;
};
