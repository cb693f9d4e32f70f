#pragma once

#include <QString>

// The state marker of a news title ("... [is now completed]"): the badge
// the dashboard shows beside the item and the title without the marker.
struct NewsBadge
{
  QString text; // empty: no marker
  int fill = 0; // the badge's TolmLinearGradient fill
  QString title;
};

// The first marker of the table that the title carries (tests are
// case-sensitive); no marker gives an empty text and the title unchanged.
NewsBadge newsBadge(const QString &title);
