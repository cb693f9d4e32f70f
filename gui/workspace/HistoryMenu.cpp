#include "HistoryMenu.h"

#include "BookmarkIcons.h"
#include "HistoryManager.h"

#include <QAction>
#include <QSet>

BookmarkPresenter BookmarkPresenter::standard(const HistoryGrouping &grouping)
{
  BookmarkPresenter p;
  const int key = grouping.key(0);
  p.groupLabel = [key](const Bookmark &b) { return key ? BookmarkAttributes::text(b, key) : QString(); };
  p.text = [](const Bookmark &b) { return b.title().isEmpty() ? b.location() : b.title(); };
  p.toolTip = [](const Bookmark &b) { return b.location(); };
  return p;
}

HistoryMenu::HistoryMenu(HistoryManager *manager, const HistoryGrouping &grouping, const BookmarkPresenter &presenter,
                         QWidget *parent, const QString &name, int maximum, QAction *windowAction)
  : TolmPopupMenu(parent, name), manager_(manager), grouping_(grouping), presenter_(presenter), maximum_(maximum),
    windowAction_(windowAction)
{
  connect(this, &QMenu::aboutToShow, this, &HistoryMenu::populate);
}

void HistoryMenu::populate()
{
  const QList<Bookmark> entries = manager_->sortedBookmarks(grouping_, 9999);
  clearItems();
  clear();
  shown_.clear();
  if (entries.isEmpty()) {
    addAction(QStringLiteral("(No History)"))->setEnabled(false);
  } else {
    QSet<QString> seen;
    const int n = int(qMin<qsizetype>(entries.size(), maximum_));
    for (int i = 0; i < n; ++i) {
      Bookmark b = entries[i];
      const QString label = presenter_.groupLabel ? presenter_.groupLabel(b) : QString();
      if (!label.isEmpty() && !seen.contains(label)) {
        seen.insert(label);
        addSection(label);
      }
      const QString text = presenter_.text ? presenter_.text(b) : b.title();
      // Numbered by position: the first nine with their digit as
      // accelerator; '&' of the text shown as such.
      QString shown = text;
      shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
      const int number = i + 1;
      shown = (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + shown;
      QAction *a = addAction(QIcon(BookmarkIcons::cachedIcon(b, 1)), shown);
      a->setData(i);
      const QString tip = presenter_.toolTip ? presenter_.toolTip(b) : QString();
      a->setToolTip(tip);
      setItemToolTip(a, tip);
      connect(a, &QAction::triggered, this, [this, i] { selectMenuItem(i); });
      shown_ << b;
    }
  }
  if (windowAction_) {
    QString what = windowAction_->text();
    what.remove(QLatin1Char('&'));
    addSection(QStringLiteral("Manage %1  ").arg(what));
    addAction(windowAction_);
  }
}

void HistoryMenu::selectMenuItem(int position)
{
  if (position < 0 || position >= shown_.size())
    return;
  emit bookmarkSelected(shown_[position]);
}
