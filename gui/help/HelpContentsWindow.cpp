#include "HelpContentsWindow.h"

#include <QTreeWidgetItemIterator>

#include "ContentsListView.h"
#include "HelpContentsItem.h"
#include "HelpSearchList.h"
#include "HelpSystem.h"
#include "ProductIdentity.h"
#include "SearchBox.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{
HelpContentsWindow *theWindow = nullptr;

bool askSolution(QWidget *parent, const QString &title)
{
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(tolmName()), QStringLiteral("Change solution?"),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setInformativeText(QStringLiteral("You selected a solution file.  Continue and load '%1'?").arg(title));
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

bool (*solutionQuestion)(QWidget *, const QString &) = askSolution;
}

void HelpContentsWindow::setSolutionQuestion(bool (*ask)(QWidget *, const QString &))
{
  solutionQuestion = ask ? ask : askSolution;
}

HelpContentsWindow *HelpContentsWindow::instance() { return theWindow; }

HelpContentsWindow::HelpContentsWindow(HelpSystem *help, QWidget *parent)
    : TolmDockWindow(QStringLiteral("&Contents"), QStringLiteral("HelpContentsWindow"), parent,
                     QStringLiteral("$ide_help_window")),
      help_(help)
{
  if (!theWindow)
    theWindow = this;
  previous_ = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Previous Topic"), this);
  previous_->setObjectName(QStringLiteral("HelpPrevTopic"));
  next_ = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Next Topic"), this);
  next_->setObjectName(QStringLiteral("HelpNextTopic"));
  connect(previous_, &QAction::triggered, this, &HelpContentsWindow::previousTopic);
  connect(next_, &QAction::triggered, this, &HelpContentsWindow::nextTopic);
  auto *searchAction = new QAction(QStringLiteral("Search Help"), this);
  searchAction->setObjectName(QStringLiteral("HelpSearch"));
  connect(searchAction, &QAction::triggered, this, &HelpContentsWindow::focusSearchEdit);

  WidgetStrip *strip = toolStrip();
  for (QAction *a : {previous_, next_}) {
    auto *button = new QToolButton(strip);
    button->setDefaultAction(a);
    button->setAutoRaise(true);
    strip->addWidget(button);
  }
  strip->addSpacing(20);
  search_ = new SearchBox(strip, QStringLiteral("help-search-line-edit:flat"));
  search_->setPlaceholderText(QStringLiteral("Search Help"));
  search_->setMinimumWidth(150);
  strip->addWidget(search_, 100);

  stack_ = new QStackedWidget(this);
  contents_ = new ContentsListView(help_, stack_);
  results_ = new HelpSearchList(stack_);
  stack_->addWidget(contents_);
  stack_->addWidget(results_);
  stack_->setCurrentWidget(contents_);
  setFocusProxy(contents_);
  mainLayout()->addWidget(stack_);

  connect(search_->lineEdit(), &QLineEdit::returnPressed, this, &HelpContentsWindow::doSearch);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &HelpContentsWindow::searchTextChanged);
  connect(contents_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { contentsClicked(i); });
  connect(contents_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *i) { contentsClicked(i); });
  connect(contents_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { contentsDoubleClicked(i); });
  connect(contents_, &ContentsListView::openExternally, this, &HelpContentsWindow::externalLinkClicked);
  connect(results_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { resultClicked(i); });
  connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *i) { resultClicked(i); });
  connect(help_, &HelpSystem::contentsChanged, this, &HelpContentsWindow::refill);
  refill();
}

QString HelpContentsWindow::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Help") || perspective == QLatin1String("Standard"))
    return QStringLiteral("*DockRightTop");
  return QStringLiteral("DockRightTop");
}

bool HelpContentsWindow::isShowingResults() const { return stack_->currentWidget() == results_; }

void HelpContentsWindow::refill()
{
  contents_->refill();
  updateNavigation();
}

void HelpContentsWindow::populatePackages() { help_->populatePackages(); }

void HelpContentsWindow::find() { focusSearchEdit(); }

void HelpContentsWindow::focusSearchEdit()
{
  showWindow();
  search_->lineEdit()->selectAll();
  search_->lineEdit()->setFocus();
}

void HelpContentsWindow::searchTextChanged()
{
  if (tokenizeHelpSearch(search_->text()).isEmpty()) {
    stack_->setCurrentWidget(contents_);
    updateNavigation();
  }
}

void HelpContentsWindow::doSearch()
{
  const QStringList words = tokenizeHelpSearch(search_->text());
  if (words.isEmpty()) {
    stack_->setCurrentWidget(contents_);
    updateNavigation();
    return;
  }
  results_->setResults(help_->index().search(words));
  if (results_->topLevelItemCount() > 0)
    results_->setCurrentItem(results_->topLevelItem(0));
  stack_->setCurrentWidget(results_);
  results_->setFocus();
  updateNavigation();
}

void HelpContentsWindow::showHelpOnKeyword(const QString &keyword)
{
  showWindow();
  search_->lineEdit()->setText(keyword.simplified());
  doSearch();
  if (results_->topLevelItemCount() > 0)
    resultClicked(results_->topLevelItem(0));
}

void HelpContentsWindow::resultClicked(QTreeWidgetItem *item)
{
  if (!item)
    return;
  emit linkClicked(item->text(1));
  updateNavigation();
}

void HelpContentsWindow::contentsClicked(QTreeWidgetItem *item)
{
  updateNavigation();
  const HelpContentsItem *entry = contents_->entryOf(item);
  if (!entry || entry->link().isEmpty() || entry->isExternal())
    return;
  const QString link = entry->link(true);
  if (QFileInfo(QString(link).section(QLatin1Char('#'), 0, 0)).suffix() == QLatin1String("kqp") &&
      !solutionQuestion(this, entry->title()))
    return;
  emit linkClicked(link);
}

void HelpContentsWindow::contentsDoubleClicked(QTreeWidgetItem *item)
{
  const HelpContentsItem *entry = contents_->entryOf(item);
  if (entry && entry->isExternal() && !entry->link().isEmpty())
    emit externalLinkClicked(entry->link(true));
}

QTreeWidgetItem *HelpContentsWindow::neighbour(bool next) const
{
  if (isShowingResults()) {
    QTreeWidgetItem *current = results_->currentItem();
    if (!current)
      return results_->topLevelItem(0);
    const int i = results_->indexOfTopLevelItem(current) + (next ? 1 : -1);
    return i >= 0 && i < results_->topLevelItemCount() ? results_->topLevelItem(i) : nullptr;
  }
  QTreeWidgetItem *item = contents_->currentItem();
  if (!item)
    item = contents_->topLevelItem(0);
  if (!item)
    return nullptr;
  for (;;) {
    item = next ? contents_->itemBelow(item) : contents_->itemAbove(item);
    if (!item)
      return nullptr;
    if (!item->text(1).isEmpty())
      return item;
  }
}

void HelpContentsWindow::nextTopic() { setTopic(neighbour(true)); }

void HelpContentsWindow::previousTopic() { setTopic(neighbour(false)); }

void HelpContentsWindow::setTopic(QTreeWidgetItem *item)
{
  if (item && !isShowingResults() && item->treeWidget() == contents_) {
    contents_->setCurrentItem(item);
    contents_->scrollToItem(item);
    contentsClicked(item);
  } else if (item && isShowingResults() && item->treeWidget() == results_) {
    results_->setCurrentItem(item);
    results_->scrollToItem(item);
    resultClicked(item);
  }
  updateNavigation();
}

void HelpContentsWindow::updateNavigation()
{
  previous_->setEnabled(neighbour(false) != nullptr);
  next_->setEnabled(neighbour(true) != nullptr);
}

HelpContentsItem *HelpContentsWindow::itemForUrl(const QString &url) const { return help_->itemForUrl(url); }

void HelpContentsWindow::syncContents(const QString &url)
{
  HelpContentsItem *entry = help_->itemForUrl(url);
  if (!entry && url.contains(QLatin1Char('#')))
    entry = help_->itemForUrl(url.section(QLatin1Char('#'), 0, 0));
  if (QTreeWidgetItem *row = contents_->rowOf(entry)) {
    contents_->setCurrentItem(row);
    contents_->scrollToItem(row);
  }
  updateNavigation();
}

QList<Bookmark> HelpContentsWindow::spotlightEntries(const QString &text) const
{
  QList<Bookmark> entries;
  if (text.isEmpty())
    return entries;
  const QString wanted = text.toLower();
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    QTreeWidgetItem *row = *it;
    const QString entryText = row->text(0);
    if (!entryText.toLower().contains(wanted))
      continue;
    const HelpContentsItem *entry = contents_->entryOf(row);
    const QString link = entry ? entry->link(true) : QString();
    if (link.isEmpty())
      continue;
    int start = 0;
    while (start < entryText.size() && (entryText[start].isDigit() || entryText[start] == QLatin1Char('.')))
      ++start;
    entries.append(spotlightEntry(QStringLiteral("Contents"), link, entryText.mid(start).simplified()));
  }
  return entries;
}
