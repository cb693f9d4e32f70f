#pragma once

#include "SpotlightInterface.h"

#include "TolmDockWindow.h"

class ContentsListView;
class HelpContentsItem;
class HelpSearchList;
class HelpSystem;
class QAction;
class QStackedWidget;
class QTreeWidgetItem;
class SearchBox;

// The help contents dock window ("&Contents"): the contents tree of the
// help system, a search box over its word index, the list of pages found
// and previous/next navigation through the topics.  Choosing an entry
// emits linkClicked with its address; the main window shows it.
class HelpContentsWindow : public TolmDockWindow, public SpotlightInterface
{
  Q_OBJECT

public:
  HelpContentsWindow(HelpSystem *help, QWidget *parent);

  static HelpContentsWindow *instance();

  HelpSystem *helpSystem() const { return help_; }
  ContentsListView *contentsView() const { return contents_; }
  HelpSearchList *searchList() const { return results_; }
  SearchBox *searchBox() const { return search_; }
  QAction *previousTopicAction() const { return previous_; }
  QAction *nextTopicAction() const { return next_; }
  bool isShowingResults() const;

  void showHelpOnKeyword(const QString &keyword);
  void syncContents(const QString &url);
  // The quick search: the entries with a page whose text holds the search
  // text (case ignored), in tree order, under the text without its leading
  // section number.
  QList<Bookmark> spotlightEntries(const QString &text) const override;
  HelpContentsItem *itemForUrl(const QString &url) const;
  void updateNavigation();
  QString defaultDockSite(const QString &perspective) const override;

  // Asks before a solution file is opened from the contents; tests and
  // the main window may replace it.
  static void setSolutionQuestion(bool (*ask)(QWidget *parent, const QString &title));

public slots:
  void find();
  void focusSearchEdit();
  void doSearch();
  void searchTextChanged();
  void nextTopic();
  void previousTopic();
  void resultClicked(QTreeWidgetItem *item);
  void contentsClicked(QTreeWidgetItem *item);
  void contentsDoubleClicked(QTreeWidgetItem *item);
  void setTopic(QTreeWidgetItem *item);
  void populatePackages();
  void refill();

signals:
  void linkClicked(const QString &link);
  void externalLinkClicked(const QString &link);

private:
  QTreeWidgetItem *neighbour(bool next) const;

  HelpSystem *help_;
  SearchBox *search_;
  QStackedWidget *stack_;
  ContentsListView *contents_;
  HelpSearchList *results_;
  QAction *previous_;
  QAction *next_;
};
