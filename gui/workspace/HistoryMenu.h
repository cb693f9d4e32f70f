#pragma once

#include "Bookmark.h"
#include "BookmarkRecord.h"
#include "TolmPopupMenu.h"

#include <QPointer>

#include <functional>

class HistoryManager;
class QAction;

// What a history menu shows of an entry: its group label (a title item
// before the first entry of each group), its text and its tooltip.
struct BookmarkPresenter
{
  std::function<QString(const Bookmark &)> groupLabel;
  std::function<QString(const Bookmark &)> text;
  std::function<QString(const Bookmark &)> toolTip;
  // The group label of the grouping's first key, the title, the location.
  static BookmarkPresenter standard(const HistoryGrouping &grouping);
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
