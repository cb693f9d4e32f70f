#pragma once

#include "HelpIndexList.h"
#include "TolmListView.h"

// The result list of the help search: one row per page found, the best
// first; column 0 the title, 1 the link, 2 the total in hexadecimal.
class HelpSearchList : public TolmListView
{
  Q_OBJECT

public:
  explicit HelpSearchList(QWidget *parent);
  void setResults(const QList<HelpSearchResult> &results);
};
