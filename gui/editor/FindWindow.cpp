#include "FindWindow.h"

#include "Bookmark.h"
#include "BuildLog.h"
#include "CodeEdit.h"
#include "DisclosurePanel.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileSearch.h"
#include "FileTypes.h"
#include "OutputWindow.h"
#include "PropertyCheckBox.h"
#include "PunctuationProvider.h"
#include "SearchBox.h"
#include "TextHelpers.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmToolButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const char *const scopeTexts[] = {"Current Document", "All Open Documents", "Current Project", "Entire Solution",
                                  "Single Folder Only", "Folder And Sub-folders", "All Sarnel"};
// Row flags of the log: a file's row is opened and bold; a match is in
// the fixed font; the closing row is bold.
constexpr int FileRowFlags = 0x200100, MatchRowFlags = 0x400, ClosingRowFlags = 0x100;

QComboBox *historyCombo(QWidget *parent, const QString &name, const QString &key, bool allowEmpty) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  combo->setMinimumContentsLength(12);
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) combo->addItems(historyEntries(*settings, key, allowEmpty));
  combo->setEditText(QString());
  return combo;
}

void addHistory(const QString &key, const QString &text, bool allowEmpty) {
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) addHistoryEntry(*settings, key, text, allowEmpty);
}
} // namespace

FindWindow::FindWindow(QWidget *parent)
    : TolmDockWindow(QStringLiteral("Find And Replace"), QStringLiteral("FindWindow"), parent,
                     QStringLiteral("$ide_find_window")) {
  auto *content = new QWidget(this);
  auto *layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  // Top row: find field, scope, find-all.
  auto *top = new QHBoxLayout;
  top->setSpacing(4);
  findField_ = historyCombo(content, QStringLiteral("find-window-find-combo:flat"),
                            QStringLiteral("Find In Files/Find History"), false);
  findField_->lineEdit()->setPlaceholderText(QStringLiteral("Find"));
  lookIn_ = new QComboBox(content);
  lookIn_->setObjectName(QStringLiteral("find-window-look-in-combo:flat"));
  for (const char *t : scopeTexts) lookIn_->addItem(QString::fromLatin1(t));
  // The scope last chosen for a search, as the find dialog keeps it.
  int scope = CurrentProject;
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    if (EnvironmentPropertyValue *value = settings->option(QStringLiteral("Find In Files/Context"))) {
      const int at = lookIn_->findText(settings->value(value));
      if (at >= CurrentDocument && at <= FolderTree) scope = at;
    }
  lookIn_->setCurrentIndex(scope);
  findAll_ = new TolmToolButton(content, QStringLiteral("find-all"));
  findAll_->setText(QStringLiteral("Find"));
  findAll_->setIcon(QIcon(QStringLiteral(":/icons/actions/EditFind.png")));
  findAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  top->addWidget(findField_, 100);
  top->addWidget(new QLabel(QStringLiteral("in:"), content));
  top->addWidget(lookIn_);
  top->addWidget(findAll_);
  layout->addLayout(top);

  optionsHeader_ = new DisclosureWidget(QStringLiteral("Additional options"), content);
  optionsHeader_->setRevealTooltip(QStringLiteral("Show Options"));
  optionsHeader_->setConcealTooltip(QStringLiteral("Hide Options"));
  layout->addWidget(optionsHeader_);

  options_ = new QFrame(content);
  auto *grid = new QGridLayout(options_);
  grid->setContentsMargins(12, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  replaceField_ = historyCombo(options_, QStringLiteral("find-window-replace-combo:flat"),
                               QStringLiteral("Find In Files/Replace History"), true);
  replaceField_->lineEdit()->setPlaceholderText(QStringLiteral("Replace"));
  replaceAll_ = new TolmToolButton(options_, QStringLiteral("replace-all"));
  replaceAll_->setText(QStringLiteral("Replace"));
  replaceAll_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  grid->addWidget(replaceField_, 0, 0, 1, 2);
  grid->addWidget(replaceAll_, 0, 2);
  folderBox_ = new QFrame(options_);
  auto *folderGrid = new QGridLayout(folderBox_);
  folderGrid->setContentsMargins(0, 0, 0, 0);
  folderGrid->setHorizontalSpacing(6);
  folderLabel_ = new QLabel(QStringLiteral("Folder:"), folderBox_);
  folder_ = historyCombo(folderBox_, QStringLiteral("find-window-folder-combo:flat"),
                         QStringLiteral("Find In Files/Folder History"), false);
  folder_->lineEdit()->setPlaceholderText(QStringLiteral("$(SolutionDir)"));
  fileMatch_ = new QComboBox(folderBox_);
  fileMatch_->setObjectName(QStringLiteral("find-window-file-match-combo:flat"));
  fileMatch_->setEditable(true);
  fileMatch_->setInsertPolicy(QComboBox::NoInsert);
  for (const QString &entry : FileFilters::instance().filterList())
    fileMatch_->addItem(FileFilters::filterName(entry) + QStringLiteral(" (*.") +
                        FileFilters::filterExtensions(entry).split(QLatin1Char(';')).join(QStringLiteral(" *.")) +
                        QStringLiteral(")"));
  fileMatch_->setEditText(QString());
  fileMatch_->lineEdit()->setPlaceholderText(QStringLiteral("*.*"));
  folderGrid->addWidget(folderLabel_, 0, 0);
  folderGrid->addWidget(folder_, 0, 1);
  folderGrid->addWidget(new QLabel(QStringLiteral("Look in files matching:"), folderBox_), 1, 0);
  folderGrid->addWidget(fileMatch_, 1, 1);
  folderGrid->setColumnStretch(1, 100);
  grid->addWidget(folderBox_, 1, 0, 1, 3);
  auto *boxes = new QHBoxLayout;
  boxes->setSpacing(10);
  boxes->addWidget(new QLabel(QStringLiteral("Settings:"), options_));
  matchCase_ = settingBox(QStringLiteral("Match case"), QStringLiteral("Find In Files/Match Case"));
  wholeWord_ = settingBox(QStringLiteral("Whole word"), QStringLiteral("Find In Files/Match Whole Word"));
  regExp_ = settingBox(QStringLiteral("Use regexp"), QStringLiteral("Find In Files/Use RegExp"));
  dependencies_ = settingBox(QStringLiteral("Dependencies"), QStringLiteral("Find In Files/Search Dependencies"));
  for (QCheckBox *b : {matchCase_, wholeWord_, regExp_, dependencies_}) boxes->addWidget(b);
  boxes->addStretch(100);
  grid->addLayout(boxes, 2, 0, 1, 3);
  grid->setColumnStretch(0, 100);
  layout->addWidget(options_);
  optionsHeader_->addFollower(options_);

  refine_ = new SearchBox(content, QStringLiteral("refine-results-line-edit:flat"));
  refine_->setPlaceholderText(QStringLiteral("Search within results"));
  layout->addWidget(refine_);

  log_ = new BuildLog(content, QStringLiteral("find-window-results"));
  log_->listView()->setEmptyText(QStringLiteral("No results"));
  refine_->setListView(log_->listView());
  layout->addWidget(log_, 100);
  mainLayout()->addWidget(content, 100);

  connect(findAll_, &QToolButton::clicked, this, &FindWindow::findAllOrStop);
  connect(replaceAll_, &QToolButton::clicked, this, &FindWindow::replaceAll);
  connect(findField_, &QComboBox::editTextChanged, this, &FindWindow::findStringChanged);
  connect(findField_->lineEdit(), &QLineEdit::returnPressed, this, &FindWindow::findStringReturnPressed);
  connect(lookIn_, qOverload<int>(&QComboBox::activated), this, &FindWindow::updateAppearance);
  connect(optionsHeader_, &DisclosureWidget::revealed, this, &FindWindow::updateTitle);
  connect(optionsHeader_, &DisclosureWidget::concealed, this, &FindWindow::updateTitle);
  connect(refine_->lineEdit(), &QLineEdit::textChanged, this, &FindWindow::filterResults);
  connect(log_, &BuildLog::locateBookmark, this, &FindWindow::locateBookmark);
  connect(log_, &BuildLog::note, this, &FindWindow::note);
  connect(log_, &BuildLog::cleared, this, &FindWindow::resultsCleared);
  findField_->setFocus();
  findStringChanged(findField_->currentText());
  updateTitle();
  updateAppearance();
}

FindWindow::~FindWindow() {
  if (search_) search_->cancel();
  if (worker_.joinable()) worker_.join();
}

QString FindWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockBottom"); }

QCheckBox *FindWindow::settingBox(const QString &text, const QString &key) {
  // Bound to the option when there is one: a change made elsewhere shows.
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    if (EnvironmentPropertyValue *value = settings->option(key)) {
      auto *box = new PropertyCheckBox(value, text, options_);
      connect(box, &QCheckBox::toggled, this, &FindWindow::updateTitle);
      return box;
    }
  auto *box = new QCheckBox(text, options_);
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) box->setChecked(booleanSetting(*settings, key));
  connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
    if (EnvironmentSettings *settings = CodeEdit::findSettings()) setBooleanSetting(*settings, key, on);
    updateTitle();
  });
  return box;
}

FindParameters FindWindow::currentRequest() const {
  FindParameters p;
  p.context = lookIn_->currentIndex();
  p.findText = findField_->currentText();
  p.replaceText = replaceField_->currentText();
  if (regExp_->isChecked()) p.flags |= FindParameters::RegExp;
  if (matchCase_->isChecked()) p.flags |= FindParameters::MatchCase;
  if (wholeWord_->isChecked()) p.flags |= FindParameters::WholeWord;
  if (dependencies_->isChecked()) p.flags |= FindParameters::Dependencies;
  p.fileTypes = fileMatch_->currentText();
  p.folder = folder_->currentText().isEmpty() ? QStringLiteral("$(SolutionDir)") : folder_->currentText();
  return p;
}

void FindWindow::findStringChanged(const QString &text) { findAll_->setEnabled(searching_ || !text.isEmpty()); }

void FindWindow::findStringReturnPressed() {
  if (findAll_->isVisible()) findAll();
}

void FindWindow::updateAppearance() {
  const int scope = lookIn_->currentIndex();
  findAll_->setText(searching_ ? QStringLiteral("Stop") : QStringLiteral("Find"));
  findAll_->setIcon(QIcon(searching_ ? QStringLiteral(":/icons/actions/Debug.Stop.png")
                                     : QStringLiteral(":/icons/actions/EditFind.png")));
  folderBox_->setVisible(scope >= 1 && scope <= 5);
  folder_->setVisible(scope == 4 || scope == 5);
  folderLabel_->setVisible(scope == 4 || scope == 5);
  replaceAll_->setEnabled(scope == 0 || scope == 1);
  findStringChanged(findField_->currentText());
}

void FindWindow::updateTitle() {
  if (optionsHeader_->isConcealed()) {
    FindParameters p;
    if (EnvironmentSettings *settings = CodeEdit::findSettings()) p = fileFindParameters(*settings);
    const QString options = describeFindParameters(p);
    optionsHeader_->setText(options.isEmpty() ? QStringLiteral("Additional options")
                                              : QStringLiteral("Additional options: ") + options);
  } else {
    optionsHeader_->setText(QStringLiteral("Replace with:"));
  }
}

void FindWindow::stopFind() {
  if (!searching_) return;
  interrupted_ = true;
  if (search_) search_->cancel();
}

void FindWindow::findAllOrStop() {
  if (searching_) stopFind();
  else findAll();
}

void FindWindow::findAll() {
  addHistory(QStringLiteral("Find In Files/Find History"), findField_->currentText(), false);
  addHistory(QStringLiteral("Find In Files/Replace History"), replaceField_->currentText(), true);
  find(currentRequest());
}

void FindWindow::replaceAll() {
  addHistory(QStringLiteral("Find In Files/Find History"), findField_->currentText(), false);
  addHistory(QStringLiteral("Find In Files/Replace History"), replaceField_->currentText(), true);
  const FindParameters request = currentRequest();
  QList<CodeEdit *> editors;
  if (request.context == CurrentDocument && currentEditor_) editors << currentEditor_();
  else if (request.context == AllOpenDocuments && openEditors_) editors = openEditors_();
  for (CodeEdit *e : editors)
    if (e) e->replaceAll(request);
}

void FindWindow::beginSearch() {
  files_ = lines_ = filtered_ = 0;
  interrupted_ = false;
  searching_ = true;
  updateAppearance();
  updateStatus();
}

void FindWindow::endSearch() {
  searching_ = false;
  updateAppearance();
  updateStatus();
}

void FindWindow::addResult(const FileSearchResult &result) {
  BuildLogItem *file = log_->beginGroup(nullptr, abbreviatePath(QDir::toNativeSeparators(result.file), 1, 40),
                                        FileRowFlags);
  file->setToolTip(0, result.file);
  log_->setPixmap(file, style()->standardIcon(QStyle::SP_FileIcon).pixmap(16));
  for (const FileSearchMatch &m : result.matches) {
    QString text = m.text;
    int strip = 0;
    while (strip < text.size() && text.at(strip).isSpace()) ++strip;
    text = text.mid(strip);
    // The match within the text shown, which lacks the leading blanks.
    int start = m.column - 1 - strip, length = m.length;
    if (start < 0) {
      length += start;
      start = length < 0 ? -1 : 0;
    }
    Bookmark place(Path(result.file), m.line, m.column, text, Bookmark::SearchEntry);
    // What the search matched in the line; opening the row makes it the
    // editor's find text.
    if (m.column >= 1 && m.length > 0) place.setFindText(m.text.mid(m.column - 1, m.length));
    BuildLogItem *row = log_->addResult(file, place, MatchRowFlags, -1, 0);
    // The row leads with the line number.
    const QString lead = QStringLiteral("%1: ").arg(m.line);
    row->setMessage(lead + text);
    row->setToolTip(0, QStringLiteral("%1(%2,%3)").arg(result.file).arg(m.line).arg(m.column));
    if (start >= 0) row->setMatch(int(lead.size()) + start, length, QColor(0, 102, 204));
    ++lines_;
  }
  log_->endGroup(file, QString(), QStringLiteral("%1 matches"));
  file->setExpanded(true);
  ++files_;
  updateStatus();
}

void FindWindow::finishRows() {
  if (interrupted_) {
    BuildLogItem *closing = log_->beginGroup(nullptr, QStringLiteral("Find interrupted"), ClosingRowFlags);
    log_->endGroup(closing);
    log_->setGradient(closing, TolmLinearGradient(TolmLinearGradient::SolidRed));
  } else if (lines_ == 0) {
    log_->listView()->setEmptyText(QStringLiteral("No results"));
    return;
  } else {
    BuildLogItem *closing = log_->beginGroup(nullptr, QStringLiteral("Find complete"), ClosingRowFlags);
    log_->endGroup(closing);
    log_->setGradient(closing, TolmLinearGradient(TolmLinearGradient::SolidGreen));
  }
  log_->rewind();
}

QTreeWidget *FindWindow::resultList() const { return log_->listView(); }

bool FindWindow::locateNext() { return log_->locateNext(); }

bool FindWindow::locatePrevious() { return log_->locatePrevious(); }

bool FindWindow::find(const FindParameters &request) {
  if (searching_) return false;
  if (worker_.joinable()) worker_.join();
  request_ = request;
  lookIn_->setCurrentIndex(qBound(0, request.context, 6));
  findField_->setEditText(request.findText);
  regExp_->setChecked(request.flags & FindParameters::RegExp);
  matchCase_->setChecked(request.flags & FindParameters::MatchCase);
  wholeWord_->setChecked(request.flags & FindParameters::WholeWord);
  dependencies_->setChecked(request.flags & FindParameters::Dependencies);
  fileMatch_->setEditText(request.fileTypes);
  folder_->setEditText(request.folder == QLatin1String("$(SolutionDir)") ? QString() : request.folder);
  log_->clear();
  log_->listView()->setEmptyText(QStringLiteral("Searching..."));
  optionsHeader_->conceal();
  updateTitle();
  show();

  auto search = std::make_shared<FileSearch>();
  search->setParameters(request);
  search->setFileTypes(request.fileTypes);
  search->setSkipHidden(true);
  search_ = search;
  beginSearch();
  emit searchStarted();

  // Documents in memory are searched here; files on disk on the worker.
  QStringList files;
  bool folderSearch = false, recursive = false;
  QString folder;
  switch (request.context) {
  case CurrentDocument:
  case AllOpenDocuments: {
    QList<CodeEdit *> editors;
    if (request.context == CurrentDocument && currentEditor_) editors << currentEditor_();
    else if (request.context == AllOpenDocuments && openEditors_) editors = openEditors_();
    for (CodeEdit *e : editors) {
      if (!e) continue;
      FileSearchResult r;
      r.file = e->document()->hasPath() ? e->document()->path().toString() : e->windowTitle();
      search->searchLines(e->lines(), r);
      if (!r.matches.isEmpty()) addResult(r);
    }
    endSearch();
    finishRows();
    emit searchFinished();
    return true;
  }
  case CurrentProject:
  case EntireSolution:
    if (projectFiles_)
      for (const QString &f : projectFiles_(request.context == EntireSolution, request.flags & FindParameters::Dependencies))
        if (search->matchesFileName(QFileInfo(f).fileName())) files << f;
    break;
  case SingleFolder:
  case FolderTree:
    folderSearch = true;
    recursive = request.context == FolderTree;
    folder = expandFolder_ ? expandFolder_(request.folder) : request.folder;
    break;
  default:
    break;
  }
  QPointer<FindWindow> self(this);
  worker_ = std::thread([this, self, search, files, folderSearch, recursive, folder] {
    auto deliver = [this, self](const FileSearchResult &r) {
      QMetaObject::invokeMethod(this, [self, r] {
        if (self) self->addResult(r);
      }, Qt::QueuedConnection);
    };
    search->setProgressReceiver([this, self](int done, int total) {
      const double fraction = double(done) / double(total);
      QMetaObject::invokeMethod(this, [self, fraction] {
        if (self && self->searching_) self->setSearchProgress(fraction);
      }, Qt::QueuedConnection);
    });
    if (folderSearch) search->searchFolder(folder, recursive, deliver);
    else search->searchFiles(files, deliver);
    QMetaObject::invokeMethod(this, [self] {
      if (!self) return;
      self->endSearch();
      self->finishRows();
      emit self->searchFinished();
    }, Qt::QueuedConnection);
  });
  return true;
}

QString FindWindow::statusText() const {
  // The dash of the process's punctuation: "--" in the plain punctuation the
  // IDE starts with, an em dash in the typographic one.
  FindStatus status;
  status.searching = searching_;
  status.interrupted = interrupted_;
  status.matches = lines_;
  status.files = request_.context != CurrentDocument ? files_ : 0;
  status.filteredOut = filtered_;
  return findStatusText(status, PunctuationProvider::global());
}

void FindWindow::updateStatus() {
  if (!searching_) setSearchProgress(0);
  refine_->setPlaceholderText(statusText());
}

void FindWindow::setSearchProgress(double fraction) { refine_->lineEdit()->setProgress(qBound(0.0, fraction, 1.0)); }

// Emptied results leave no counts behind: the counters go with the rows, and
// without a search running the window reads as before any search.  A search
// still running counts on from nothing, as the rows it adds from now on.
void FindWindow::resultsCleared() {
  files_ = lines_ = filtered_ = 0;
  refine_->setBadge(QString());
  if (searching_) {
    updateStatus();
    return;
  }
  interrupted_ = false;
  log_->listView()->setEmptyText(QStringLiteral("No results"));
  refine_->setPlaceholderText(QStringLiteral("Search within results"));
}

void FindWindow::filterResults() {
  const QString filter = refine_->text().simplified().toLower();
  int visible = 0;
  filtered_ = 0;
  QTreeWidget *results = log_->listView();
  for (int i = 0; i < results->topLevelItemCount(); ++i) {
    QTreeWidgetItem *top = results->topLevelItem(i);
    int shown = 0;
    for (int k = 0; k < top->childCount(); ++k) {
      QTreeWidgetItem *row = top->child(k);
      const bool keep = filter.isEmpty() || row->text(0).toLower().contains(filter);
      row->setHidden(!keep);
      if (keep) ++shown;
      else ++filtered_;
    }
    visible += shown;
    // A row without matches under it (the closing row) only shows unfiltered.
    top->setHidden(top->childCount() ? shown == 0 : !filter.isEmpty());
  }
  if (filter.isEmpty()) refine_->setBadge(QString());
  else if (visible) refine_->setBadge(QStringLiteral("%1 submatches").arg(visible));
  else if (filtered_) refine_->setBadge(QStringLiteral("No match"), TolmLinearGradient(1 | 0xF00));
  else refine_->setBadge(QString());
  updateStatus();
}
