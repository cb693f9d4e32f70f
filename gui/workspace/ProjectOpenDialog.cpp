/*
 * Lets the user find a file by typing part of its name over the entries of a browsable store, and
 * open it. The place buttons and the back and forward buttons only change the store's location;
 * the store's signal then leads to refreshVisuals, which rebuilds the list from the store's
 * entries and the typed text. Typing goes through the same rebuild. Return, activating a row and
 * Ok all end in openFile, which either enters a folder or reports the file and closes the dialog.
 */
#include "ProjectOpenDialog.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HostPlatform.h"
#include "PathDisplay.h"
#include "PropertyClass.h"
#include "SearchBox.h"
#include "TextHelpers.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "WindowSetting.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// An empty display text means the file's own name is shown. Only files get a size, so the column
// stays blank for folders and roots.
ProjectOpenItem::ProjectOpenItem(QTreeWidget *list, const QFileInfo &info, const QString &displayText,
                                 const QString &directory, const QPixmap *icon)
  : TolmListViewItem(list, QStringList(), ItemType), info_(info)
{
  setText(0, displayText.isEmpty() ? info.fileName() : displayText);
  if (info.isFile()) {
    // Whole kilo units in the environment's unit (1000 or 1024 bytes).
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *unit =
      settings ? settings->option(QStringLiteral("Environment/Size Display Unit")) : nullptr;
    // formatKiloSize takes an unsigned value, so larger sizes are capped instead of wrapping
    // round: a file of 5368709120 bytes is shown as 4294967295 bytes, where a bare cast would give
    // 1073741824.
    const qint64 size = std::min<qint64>(info.size(), std::numeric_limits<unsigned>::max());
    setText(1, formatKiloSize(unsigned(size), unit ? unit->intValue() : 1, QStringLiteral("B"), true) +
                 QLatin1Char(' '));
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The C locale keeps the month names English whatever language the user has set.
  setText(2, QLocale::c().toString(info.lastModified(), QStringLiteral("dd MMM yyyy hh:mm")));
  setText(3, directory);
  if (icon)
    setIcon(0, QIcon(*icon));
}

ProjectOpenDialog::ProjectOpenDialog(QWidget *parent, int locationType, HistoryManager *files,
                                     HistoryManager *projects, const VirtualStoreSources &sources)
  : TolmDialog(parent, QStringLiteral("ProjectOpenDialog"), true, QStringLiteral("Project Open Dialog"), QSize(500, 300)),
    store_(files, projects, sources)
{
  // Must come before setLocation: it connects the store's refresh signal and creates the widgets
  // that the slot fills. The argument tells whether a solutionFiles source was supplied, which
  // decides on the two solution places.
  build(bool(sources.solutionFiles));
  store_.setLocation(locationForType(locationType, sources));
}

// Differs from the other constructor only in the start location, which is a directory instead of a
// location type.
ProjectOpenDialog::ProjectOpenDialog(QWidget *parent, const QDir &directory, HistoryManager *files,
                                     HistoryManager *projects, const VirtualStoreSources &sources)
  : TolmDialog(parent, QStringLiteral("ProjectOpenDialog"), true, QStringLiteral("Project Open Dialog"), QSize(500, 300)),
    store_(files, projects, sources)
{
  build(bool(sources.solutionFiles));
  store_.setLocation(locationForDirectory(directory));
}

void ProjectOpenDialog::build(bool solutionLoaded)
{
  setCaption(QStringLiteral("Open From Solution"));
  // Holds the typed name: it is put into the search line further down and written back on each
  // refresh.
  match_ = windowSetting(new PropertyClass(QStringLiteral("Environment/Project Open Dialog/File Name Match"),
                                           PropertyClass::String, QStringLiteral("(Internal)"),
                                           QStringLiteral("(Internal)"), QStringLiteral("(Internal)"),
                                           QStringLiteral("(Internal)"), QString()),
                         this);
  auto *header = new QHBoxLayout(headerFrame());
  header->setContentsMargins(8, 8, 8, 8);
  back_ = new QToolButton(headerFrame());
  back_->setObjectName(QStringLiteral("project-open-back-no-background"));
  back_->setAutoRaise(true);
  back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  back_->setToolTip(QStringLiteral("Back"));
  forward_ = new QToolButton(headerFrame());
  forward_->setObjectName(QStringLiteral("project-open-forward-no-background"));
  forward_->setAutoRaise(true);
  forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  forward_->setToolTip(QStringLiteral("Forward"));
  // These go straight to the store. The dialog does not touch its list here but waits for the
  // store's refresh signal.
  connect(back_, &QToolButton::clicked, &store_, &VirtualStore::back);
  connect(forward_, &QToolButton::clicked, &store_, &VirtualStore::forward);
  header->addWidget(back_);
  header->addWidget(forward_);
  header->addSpacing(6);
  header->addStretch(1);

  QFrame *main = mainFrame();
  auto *mainLayout = new QHBoxLayout(main);
  mainLayout->setContentsMargins(12, 12, 12, 12);
  auto *splitter = new QSplitter(Qt::Horizontal, main);
  mainLayout->addWidget(splitter, 100);

  places_ = new QWidget(splitter);
  auto *column = new QVBoxLayout(places_);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(1);
  // Makes one button of the places column. The button's text is also what placeButtons reports, so
  // changing it changes that list too.
  auto place = [&](const QString &text, QStyle::StandardPixmap icon, auto slot) {
    auto *b = new QToolButton(places_);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QToolButton::clicked, this, slot);
    column->addWidget(b);
  };
  auto separator = [&] {
    auto *line = new QFrame(places_);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // This name is how placeButtons tells a separator from other frames.
    line->setObjectName(QStringLiteral("-"));
    column->addWidget(line);
  };
  const QString solutionDirectory = [] {
    EnvironmentSettings *s = EnvironmentSettings::instance();
    EnvironmentPropertyValue *v = s ? s->option(QStringLiteral("Environment/General/Solution Directory")) : nullptr;
    return v ? v->propertyValue() : QString();
  }();
  place(QStringLiteral("Recent Projects"), QStyle::SP_FileDialogDetailedView, [this] { store_.forwardToRecentProjects(); });
  // The empty test is needed besides exists(), because a QDir made from an empty path stands for
  // the current directory, which does exist.
  if (!solutionDirectory.isEmpty() && QDir(solutionDirectory).exists())
    place(QStringLiteral("My Projects"), QStyle::SP_DirIcon, [this] { forwardToMyProjects(); });
  separator();
  place(QStringLiteral("Recent Files"), QStyle::SP_FileDialogListView, [this] { store_.forwardToRecentFiles(); });
  if (solutionLoaded) {
    place(QStringLiteral("Files in Project"), QStyle::SP_FileIcon, [this] { forwardToFilesInProject(); });
    place(QStringLiteral("Files in Solution"), QStyle::SP_FileIcon, [this] { forwardToFilesInSolution(); });
  }
  separator();
  // Home, Desktop and Documents are tested for existence once, while the dialog is built; a folder
  // created later gets no button until the next dialog.
  if (QDir(homeDirectory()).exists())
    place(QStringLiteral("Home Folder"), QStyle::SP_DirHomeIcon, [this] { store_.forwardToHome(); });
  if (QDir(desktopDirectory()).exists())
    place(QStringLiteral("Desktop"), QStyle::SP_DesktopIcon, [this] { store_.forwardToDesktop(); });
  place(QStringLiteral("Computer"), QStyle::SP_ComputerIcon, [this] { store_.forwardToComputer(); });
  separator();
  place(QStringLiteral("Packages"), QStyle::SP_DirIcon, [this] { store_.forwardToPackages(); });
  place(QStringLiteral("Samples"), QStyle::SP_DirIcon, [this] { store_.forwardToSamples(); });
  if (QDir(documentsDirectory()).exists())
    place(QStringLiteral("Documents"), QStyle::SP_DirIcon, [this] { store_.forwardToDocuments(); });
  place(QStringLiteral("Tolm"), QStyle::SP_DirIcon, [this] { store_.forwardToTolm(); });
  column->addStretch(1);

  auto *side = new QWidget(splitter);
  auto *sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->setSpacing(0);
  sideLayout->addWidget(new QLabel(QStringLiteral("Matched files:"), side));
  sideLayout->addSpacing(2);
  list_ = new TolmListView(side, QStringLiteral("Project Open List View"));
  list_->setColumnCount(4);
  list_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Modified"), QStringLiteral("Path")});
  list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setSorting(0, true);
  list_->header()->setStretchLastSection(true);
  list_->header()->resizeSection(0, 150);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  sideLayout->addWidget(list_, 1);
  sideLayout->addSpacing(6);
  search_ = new SearchBox(side, QStringLiteral("OpenFromSolutionLineEdit:flat"));
  // Ties the search box to the list it sits under. The filtering of rows itself is done by
  // refreshVisuals.
  search_->setListView(list_);
  sideLayout->addWidget(search_);
  // Adding the places first puts them on the left, and the sizes below follow the same order: 100
  // for the places, 600 for the list side.
  splitter->addWidget(places_);
  splitter->addWidget(side);
  splitter->setSizes({100, 600});

  setButtons(Ok | DefaultButton | NotConnected, Cancel | EscapeButton);
  {
    // The stored text is restored with the line edit's signals blocked, so nothing reacts to it
    // yet; the first refreshVisuals reads it as the filter.
    const QSignalBlocker block(search_->lineEdit());
    search_->lineEdit()->setText(match_->propertyValue());
  }
  connect(list_->header(), &QHeaderView::sectionClicked, this, &ProjectOpenDialog::headerClicked);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &ProjectOpenDialog::textChanged);
  connect(search_->lineEdit(), &QLineEdit::returnPressed, this, &ProjectOpenDialog::openFile);
  connect(list_, &QTreeWidget::itemActivated, this, &ProjectOpenDialog::openFile);
  // Ok leads to openFile and not directly to accept(), because a folder is entered and leaves the
  // dialog open.
  if (QPushButton *ok = button(Ok))
    connect(ok, &QPushButton::clicked, this, &ProjectOpenDialog::openFile);
  connect(list_, &QTreeWidget::currentItemChanged, this, &ProjectOpenDialog::selectionChanged);
  connect(&store_, &VirtualStore::refreshVisuals, this, &ProjectOpenDialog::refreshVisuals);
  search_->lineEdit()->setFocus();
  resize(640, 380);
}

QStringList ProjectOpenDialog::placeButtons() const
{
  QStringList texts;
  // The children come in the order they were created, which is the order in the column. The layout
  // is a child as well, and both casts pass over it.
  for (QObject *child : places_->children()) {
    if (auto *b = qobject_cast<QToolButton *>(child))
      texts << b->text();
    else if (auto *f = qobject_cast<QFrame *>(child); f && f->objectName() == QLatin1String("-"))
      texts << QStringLiteral("-");
  }
  return texts;
}

void ProjectOpenDialog::textChanged(const QString &) { refreshVisuals(); }

// Rebuilds the list from scratch, so row pointers taken before a call are dead after it. It also
// sets the back and forward buttons, stores the typed text and chooses the current row.
void ProjectOpenDialog::refreshVisuals()
{
  back_->setEnabled(store_.canGoBack());
  forward_->setEnabled(store_.canGoForward());
  const QString text = search_->lineEdit()->text();
  match_->setPropertyValue(text.trimmed());
  // Typing "Src/Main.cp" gives "src/main.cp", the part up to the slash is dropped, and name_
  // becomes "main" and extension_ "cp". Text behind a second dot is ignored.
  QString filter = text.simplified().toLower();
  const int slash = int(filter.indexOf(QRegularExpression(QStringLiteral("[/\\\\]"))));
  if (slash >= 0)
    filter = filter.mid(slash + 1);
  name_ = filter.section(QLatin1Char('.'), 0, 0);
  extension_ = filter.section(QLatin1Char('.'), 1, 1);
  list_->clear();
  // Rows are added unsorted and put in order once by resumeSorting, which spares a sort per
  // insertion.
  list_->suspendSorting();
  for (const MatchEntry &e : store_.entries()) {
    const QString lower = e.text.toLower();
    // The name may stand anywhere in the entry's text. An empty name is found at 0, so typing only
    // ".cp" filters by extension alone.
    const int at = int(lower.indexOf(name_));
    if (at < 0 && !name_.isEmpty())
      continue;
    // With an extension typed, the entry's extension must begin with it.
    if (!extension_.isEmpty()) {
      // The search for the dot starts where the name was found. With "main.cp" typed, "domain.cpp"
      // matches at 2, has its dot at 6 and stays; "main.h" goes, and so does "main.test.cpp",
      // whose first dot is followed by "test".
      const int dot = int(lower.indexOf(QLatin1Char('.'), qMax(0, at)));
      if (dot < 0 || !lower.mid(dot + 1).startsWith(extension_))
        continue;
    }
    const QFileInfo info(e.secondText);
    // A root has no file name and no useful parent, so its text comes from describePath and its
    // path column stays empty.
    if (info.isDir() && QDir(info.absoluteFilePath()).isRoot()) {
      const PathDisplay d = describePath(info, 0);
      new ProjectOpenItem(list_, info, d.text, QString(), d.icon);
    } else {
      // The new row belongs to the list through its constructor, so the pointer is not kept.
      new ProjectOpenItem(list_, info, QString(), info.absolutePath(),
                          pathIcon(info, PathDisplay::ProviderIcon, PathIcons::file()));
    }
  }
  // Has to come before the choice below, which takes the topmost fitting row in sorted order.
  list_->resumeSorting();
  // A row that begins with the typed name is preferred to one that merely contains it: for "main",
  // "main.cpp" is chosen although "domain.cpp" sorts before it. Since any text starts with an
  // empty name, that case is excluded, and it falls to the first row, as does a name that begins
  // no row.
  QTreeWidgetItem *select = nullptr;
  for (int i = 0; i < list_->topLevelItemCount() && !select; ++i)
    if (list_->topLevelItem(i)->text(0).toLower().startsWith(name_) && !name_.isEmpty())
      select = list_->topLevelItem(i);
  if (!select && list_->topLevelItemCount())
    select = list_->topLevelItem(0);
  if (select) {
    list_->setCurrentItem(select);
    list_->scrollToItem(select);
  }
  // Called directly so that Ok also matches the outcome when the list ended up empty.
  selectionChanged();
}

void ProjectOpenDialog::openFile()
{
  QTreeWidgetItem *item = list_->currentItem();
  if (!item || item->type() != ProjectOpenItem::ItemType)
    return;
  // This refers into the row. Going to another location can rebuild the list and delete the row,
  // so nothing may use info after navigateTo; hence the immediate return.
  const QFileInfo &info = static_cast<ProjectOpenItem *>(item)->info();
  if (info.isDir()) {
    store_.navigateTo(locationForDirectory(QDir(info.absoluteFilePath())));
    return;
  }
  // An entry that is neither a folder nor an existing file does nothing, and the dialog stays
  // open.
  if (info.exists() && info.isFile()) {
    // The path is stored and announced before accept(), so a receiver of fileChosen gets it ahead
    // of the dialog's finishing signals.
    chosen_ = info.absoluteFilePath();
    emit fileChosen(chosen_);
    accept();
  }
}

void ProjectOpenDialog::forwardToMyProjects()
{
  // The setting is read again at the click, so a directory changed since the dialog was built is
  // followed. Without settings the click does nothing.
  EnvironmentSettings *s = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = s ? s->option(QStringLiteral("Environment/General/Solution Directory")) : nullptr;
  if (v)
    store_.navigateTo(locationForDirectory(QDir(v->propertyValue())));
}

// Uses the sources kept by the store, the same ones the dialog was constructed with.
void ProjectOpenDialog::forwardToFilesInProject() { store_.navigateTo(locationForType(StoreLocation::ProjectFiles, store_.sources())); }

void ProjectOpenDialog::forwardToFilesInSolution()
{
  store_.navigateTo(locationForType(StoreLocation::SolutionFiles, store_.sources()));
}

void ProjectOpenDialog::headerClicked(int) {}

void ProjectOpenDialog::selectionChanged()
{
  QTreeWidgetItem *item = list_->currentItem();
  // Uses the same row test as openFile, so Ok is enabled only where openFile would get past its
  // first check.
  if (QPushButton *ok = button(Ok))
    ok->setEnabled(item && item->type() == ProjectOpenItem::ItemType);
}

ProjectOpenDialog::~ProjectOpenDialog()
{
  // The list's rows go with the children: no slot of this half-destroyed
  // window may run for them.
  disconnect(list_, nullptr, this, nullptr);
  // The store is a member and still alive here; it and the child widgets are destroyed only after
  // this body ends, so both connections have to be cut now.
  disconnect(&store_, nullptr, this, nullptr);
}
