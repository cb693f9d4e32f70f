#pragma once
// A row of the Project Explorer's tree: one node of the loaded solution
// (solution, project, folder or file) or a row made below a node (a
// property row, a group row, an output or dependency file).  The row keeps
// its kind, the sort group that orders solutions, projects, folders,
// starred files and files, and the pending refresh flags of the explorer.

#include "SourceControlRecord.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMimeData>
#include <QString>

#include <functional>

struct SourceCodeControlStatus;

class ProjectElement;

class ProjectItem : public TolmListViewItem
{
public:
  enum Kind {
    SolutionKind = 0, ProjectKind = 1, FolderKind = 2, FileKind = 3, PropertyKind = 4, GeneratedFileKind = 6,
    PropertiesGroupKind = 7, DependenciesKind = 8, ConfigurationGroupKind = 9, OutputFilesKind = 10
  };
  static constexpr int Type = TolmListViewItem::Type + 1;
  // The row as a ProjectItem, or null for rows of other classes.
  static ProjectItem *cast(QTreeWidgetItem *item) { return item && item->type() == Type ? static_cast<ProjectItem *>(item) : nullptr; }
  // Refresh flags: generated children, label and properties, source control.
  enum UpdateFlag { ChildrenUpdate = 1, LabelUpdate = 2, StatusUpdate = 4 };

  // A node's row, after a sibling (null: first) under a parent row or at
  // the top of the tree.
  ProjectItem(QTreeWidget *tree, QTreeWidgetItem *after, ProjectElement *node);
  ProjectItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, ProjectElement *node);
  // A generated row: a file path for kind 6, the row's text otherwise.
  ProjectItem(QTreeWidgetItem *parent, const QString &textOrPath, int kind);
  ~ProjectItem() override;

  ProjectElement *element() const { return element_; }
  int kind() const { return kind_; }
  bool isKind(int kind) const { return kind_ == kind; }
  bool isSolution() const { return kind_ == SolutionKind; }
  bool isProject() const { return kind_ == ProjectKind; }
  bool isFolder() const { return kind_ == FolderKind; }
  bool isFile() const { return kind_ == FileKind; }
  bool isGeneratedFile() const { return kind_ == GeneratedFileKind; }
  bool isGeneratedGroup() const { return kind_ >= PropertiesGroupKind && kind_ <= OutputFilesKind; }
  bool isPropertyRow() const { return kind_ == PropertyKind; }
  // Rows of nodes take drops; property and generated rows don't.
  bool acceptsDrop() const { return element_ && kind_ <= FileKind; }
  QString displayName() const { return displayName_; }
  // The file a generated row stands for.
  QString path() const { return path_; }
  // The file of the row: a generated row's path, a file node's resolved
  // path, a solution's file; empty for other rows.
  QString pathString() const;

  int updateFlags() const { return updateFlags_; }
  void setUpdateFlags(int flags) { updateFlags_ = flags; }
  bool hasUpdateFlag(int flag) const { return (updateFlags_ & flag) != 0; }

  // Refreshes the display name from the node and the text of column 0.
  void relabel();
  static void relabelTree(QTreeWidgetItem *first);
  // Shows the plain name for in-place editing.
  void startRename();

  // "Project <name>" for projects, the text otherwise.
  QString key(int column) const;
  int compare(const QTreeWidgetItem *other, int column) const override;

  // The wildcard patterns of "Starred File Names" matched anywhere in name.
  static bool isStarredFileName(const QString &name);
  // Called by the explorer when it deletes rows, so the node forgets them.
  void detachFromNode();

  // Source control.  Files and the solution carry a state; the untitled
  // state column shows its icon (the record keeps its text), the row's
  // icon its mark.
  enum { StatusColumn = 3, StatusColumnWidth = 40 };
  bool canCarrySourceControlState() const { return kind_ == FileKind || kind_ == SolutionKind; }
  const SourceControlRecord &sourceControl() const { return sourceControl_; }
  // Stores a state (0 when the row can't carry one or the explorer isn't
  // connected, and when the file lies outside the repository), enters an
  // item of unknown state in the index of repository paths, and shows it.
  void setSourceControlState(int state);
  // A provider's answer: flags and texts when it reported the file (state
  // controlled), else not controlled.
  void applyProviderStatus(const SourceCodeControlStatus &status);
  // Whether a command applies to the row for the connected explorer.
  bool sourceControlCommandApplies(int command) const;
  // The index from repository paths to the rows that show the file.
  static QList<ProjectItem *> &itemsForPath(const QString &repositoryPath);
  static ProjectItem *firstItemForPath(const QString &repositoryPath);
  static void clearSourceControlIndex();
  static int appliedStatusCount();
  // The rows below item (depth first) that carry a state, by path.
  static void collectControlledItems(QTreeWidgetItem *item, QMap<QString, ProjectItem *> &map);

  // Output file and size columns.  The item's output file (set by the
  // explorer's refresh of its generated rows) is measured when the size
  // columns are shown: code, data and read-only data, and the sizes before
  // the last build for the difference.
  enum { CodeColumn = 1, DataColumn = 2 };
  QString itemPath() const { return itemPath_; }
  void setItemPath(const QString &path);
  void computeSizes();
  void rememberSizes();
  void setSizes(quint32 code, quint32 data, quint32 readOnlyData);
  int sizesState() const { return sizesState_; }
  // The text and colour of a size column as shown (null when statistics
  // are off).
  QString sizeText(int column);
  QColor sizeColor(int column);
  QVariant data(int column, int role) const override;
  QColor textColor(int column) const override;
  // The note at the end of a row: the solution's project count, a folder's
  // file count and whether properties are set on the node, each as its
  // setting asks; empty for none.
  QString badgeText() const;
  QPixmap badgePixmap(int column, int index) const override;
  // The explorer's display settings the rows paint by, read by the
  // explorer at start and whenever one changes.
  struct DisplayOptions
  {
    bool colorNodes = false, countFiles = false, countProjects = false, showModifiedProperties = false;
    bool readOnlyDataAsCode = false, sourceControlColumn = false;
    bool dynamicOverlay = false, nonLocalOverlay = false, sourceControlAnnotation = false;
    // The property rows under the nodes: "Properties Display" (0 none, 1
    // modified, 2 all), the "Common" row and the favourites sorted first.
    int propertiesDisplay = 0;
    bool commonPropertiesDisplay = false;
    QStringList favoriteProperties;
  };
  static const DisplayOptions &currentDisplayOptions() { return displayOptions(); }
  static void readDisplayOptions();
  // Whether a configuration of the node sets any property.
  static bool hasPropertiesSet(const ProjectElement *node);
  // A size column is as wide as "10,000,000" in the row's font and 10
  // pixels, whatever the size, so that the columns keep still as sizes
  // change; other columns measure as every row does.
  int width(const QFontMetrics &metrics, int column) const override;
  // How the sizes of an object file are read (the main window installs
  // it); false when the file can't be read.
  typedef std::function<bool(const QString &path, quint32 &code, quint32 &data, quint32 &readOnlyData)> ObjectFileSizer;
  static void setObjectFileSizer(ObjectFileSizer sizer);

private:
  static DisplayOptions &displayOptions();
  void setUp();
  // The two column values after the read-only data handling.
  void columnValues(const quint32 (&sizes)[3], quint32 &code, quint32 &data) const;

  QString itemPath_;
  QDateTime itemPathTime_;
  quint32 sizes_[3] = {0, 0, 0};
  quint32 previousSizes_[3] = {0, 0, 0};
  int sizesState_ = 0;
  int previousSizesState_ = 0;

  QString displayName_;
  ProjectElement *element_ = nullptr;
  QString path_;
  int kind_ = 0;
  int updateFlags_ = 0;
  SourceControlRecord sourceControl_;
};

// The explorer's tree: sorted by column 0 ascending, its header hidden
// until a size or source-control column is asked for.
// What a row of the explorer carries when dragged: an empty text (a drop
// inside the explorer works on its own selection).
class ProjectItemDrag : public QMimeData
{
  Q_OBJECT
public:
  static constexpr const char *format = "x-tarvik/tarvik-project-item";
  explicit ProjectItemDrag(const QString &text = QString());
  QStringList formats() const override;
  bool hasFormat(const QString &mimeType) const override;
  QString dragText() const { return text_; }

protected:
  QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
  QString text_;
};

class ProjectListView : public TolmListView
{
  Q_OBJECT
public:
  explicit ProjectListView(QWidget *parent = nullptr);

  // Where a drop at a viewport point goes: the node row there, or null.
  ProjectItem *dropTarget(const QPoint &point) const;

protected:
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
};
