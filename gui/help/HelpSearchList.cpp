#include "HelpSearchList.h"

#include "TolmListViewItem.h"

#include <QHeaderView>
#include <QStyle>

HelpSearchList::HelpSearchList(QWidget *parent) : TolmListView(parent, QStringLiteral("help-search"))
{
  setColumnCount(3);
  setHeaderLabels({QStringLiteral("Topic"), QStringLiteral("Link"), QStringLiteral("Total")});
  setColumnHidden(1, true);
  setColumnHidden(2, true);
  header()->hide();
  setSorting(-1);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEmptyText(QStringLiteral("No results"));
}

void HelpSearchList::setResults(const QList<HelpSearchResult> &results)
{
  clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
  for (const HelpSearchResult &r : results) {
    auto *row = new TolmListViewItem(this, {r.title, r.link, QString::number(r.total, 16)});
    row->setIcon(0, icon);
  }
}
