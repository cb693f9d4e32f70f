#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "TolmPopupMenu.h"

#include <QPointer>

#include <functional>

class HistoryManager;
class QAction;

// What a list of places shows of an entry, by an attribute key and a label
// style: its text (a history menu's group heading), its label (the menu
// entry) and its tooltip.
class BookmarkPresenter
{
public:
  BookmarkPresenter(int key = 0, int labelStyle = 0) : key_(key), labelStyle_(labelStyle) {}
  virtual ~BookmarkPresenter() = default;
  BookmarkPresenter(const BookmarkPresenter &) = default;
  BookmarkPresenter &operator=(const BookmarkPresenter &) = default;

  // By the key: the rating ("Unrated", "%1 Star"), the visits, the day
  // last visited, the category, the pin, a short site label; otherwise the
  // title.
  virtual QString text(const Bookmark &bookmark) const;
  // By the label style: 2 the location, 3 the location shortened to 40
  // characters and the title after a tab, 4 the shortened location, 5 the
  // host ("<Computer>" for none); otherwise the title.
  virtual QString label(const Bookmark &bookmark) const;
  // The location for label style 0, otherwise nothing.
  virtual QString toolTip(const Bookmark &bookmark) const;

  int key() const { return key_; }
  int labelStyle() const { return labelStyle_; }

  // The short label of a site: its name without "www.", its last label and
  // a second-level suffix, then the whole host in parentheses.
  static QString siteLabel(const QString &location);

private:
  int key_;
  int labelStyle_;
};

// A menu of the entries of a history store (Recent Files, Recent Projects,
// Favorites ...), refilled each time it is shown: at most the maximum
// number of entries in the grouping's order, numbered, each with its icon,
// then "Manage ..." and the action that shows the store's window.
class HistoryMenu : public TolmPopupMenu
{
  Q_OBJECT
public:
  HistoryMenu(HistoryManager *manager, const HistoryGrouping &grouping, const BookmarkPresenter &presenter,
              QWidget *parent, const QString &name, int maximum = 20, QAction *windowAction = nullptr);

  // The entries the menu shows, in order.
  const QList<Bookmark> &entries() const { return shown_; }

public slots:
  void populate();
  void selectMenuItem(int position);

signals:
  void bookmarkSelected(const Bookmark &bookmark);

private:
  HistoryManager *manager_;
  HistoryGrouping grouping_;
  BookmarkPresenter presenter_;
  int maximum_;
  QPointer<QAction> windowAction_;
  QList<Bookmark> shown_;
};
