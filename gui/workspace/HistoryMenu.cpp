/*
 * Words the entries of a history store and offers them as a menu. populate() runs before the menu
 * shows: it takes the sorted entries, asks the presenter for a heading and a label for those it
 * shows, and appends each of them to shown_ in step with its action. A chosen action hands its
 * position to selectMenuItem(), which looks the entry up in shown_ and emits bookmarkSelected.
 */
#include "HistoryMenu.h"

#include "BookmarkIcons.h"
#include "HistoryManager.h"
#include "TextHelpers.h"

#include <QAction>
#include <QSet>
#include <QUrl>

namespace {

QString hostOf(const QString &location) { return QUrl(location).host(); }

QString dropWww(const QString &host)
{
  return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

} // namespace

QString BookmarkPresenter::siteLabel(const QString &location)
{
  const QString host = hostOf(location);
  // A location without a host, such as a local path, counts as one on this computer.
  if (host.isEmpty())
    return QStringLiteral("<Computer>");
  QString name = dropWww(host);
  // The top-level label goes, then a second-level one that only says what
  // kind of site it is.
  const int last = int(name.lastIndexOf(QLatin1Char('.')));
  name = last < 0 ? QString() : name.left(last);
  static const char *const kinds[] = {".co", ".ac", ".org", ".com", ".edu", ".biz", ".mil", ".info", ".int"};
  // Of a host a.co.uk the cut above leaves a.co, and the suffix test then leaves a. A host a.com
  // is already down to a and skips the loop, having no dot left.
  if (name.contains(QLatin1Char('.')))
    for (const char *kind : kinds)
      if (name.endsWith(QLatin1String(kind))) {
        name = name.left(name.lastIndexOf(QLatin1Char('.')));
        break;
      }
  // The maker's own sites are named by their service.
  if (name.contains(QLatin1Char('.')) && name.startsWith(QLatin1String("tarvik.")))
    name = name.mid(name.indexOf(QLatin1Char('.')) + 1);
  return QStringLiteral("%1 (%2)").arg(name, host);
}

QString BookmarkPresenter::text(const Bookmark &b) const
{
  switch (key_) {
  case 3: return b.rating() <= 0 ? QStringLiteral("Unrated") : QStringLiteral("%1 Star").arg(b.rating());
  case 6: return QString::number(b.visits());
  case 7: return BookmarkAttributes::text(b, 7);
  case 9: return b.category().isEmpty() ? QStringLiteral("Uncategorized") : b.category();
  case 10: return b.isPinned() ? QStringLiteral("Pinned") : QStringLiteral("Unpinned");
  case 11: return siteLabel(b.location());
  default: return b.title();
  }
}

QString BookmarkPresenter::label(const Bookmark &b) const
{
  switch (labelStyle_) {
  case 2: return b.location();
  case 3: {
    const QString path = abbreviatePath(b.location(), 1, 40);
    return b.title().isEmpty() ? path : path + QLatin1Char('\t') + b.title();
  }
  case 4: return abbreviatePath(b.location(), 1, 40);
  case 5: {
    const QString host = hostOf(b.location());
    return host.isEmpty() ? QStringLiteral("<Computer>") : host;
  }
  default: return b.title();
  }
}

QString BookmarkPresenter::toolTip(const Bookmark &b) const
{
  // Style 0 labels an entry with its title alone, so the tooltip supplies the location.
  return labelStyle_ == 0 ? b.location() : QString();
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
    // A heading is added only the first time its text turns up, so the entries of a group have to
    // be adjacent in the sorted list to stand under it.
    QSet<QString> seen;
    const int n = int(qMin<qsizetype>(entries.size(), maximum_));
    for (int i = 0; i < n; ++i) {
      Bookmark b = entries[i];
      // The presenter's text heads a group, its label names the entry.
      const QString label = presenter_.text(b);
      if (!label.isEmpty() && !seen.contains(label)) {
        seen.insert(label);
        addSection(label);
      }
      const QString text = presenter_.label(b);
      // Numbered by position: the first nine with their digit as
      // accelerator; '&' of the text shown as such.
      QString shown = text;
      shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
      const int number = i + 1;
      // The text is joined with + and not passed through arg(), so a percent sign in a title stays
      // as it is.
      shown = (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + shown;
      QAction *a = addAction(QIcon(BookmarkIcons::cachedIcon(b, 1)), shown);
      a->setData(i);
      const QString tip = presenter_.toolTip(b);
      a->setToolTip(tip);
      setItemToolTip(a, tip);
      // The position stays valid until the next populate(), as shown_ grows by one entry for each
      // of these actions.
      connect(a, &QAction::triggered, this, [this, i] { selectMenuItem(i); });
      shown_ << b;
    }
  }
  // The pointer turns null when the action is destroyed, and the menu then ends without this part.
  // An action text of "&Favorites" gives the heading "Manage Favorites".
  if (windowAction_) {
    QString what = windowAction_->text();
    what.remove(QLatin1Char('&'));
    addSection(QStringLiteral("Manage %1  ").arg(what));
    addAction(windowAction_);
  }
}

void HistoryMenu::selectMenuItem(int position)
{
  // A public slot can be given any position; one outside shown_ is ignored.
  if (position < 0 || position >= shown_.size())
    return;
  emit bookmarkSelected(shown_[position]);
}
