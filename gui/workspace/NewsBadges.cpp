/*
 * Splits a news title into badge text, fill and shortened title by trying two fixed marker tables
 * in turn and returning at the first match.
 */
#include "NewsBadges.h"

#include "TolmLinearGradient.h"

NewsBadge newsBadge(const QString &title)
{
  NewsBadge badge;
  badge.title = title;
  // Markers anywhere in the title: every occurrence goes.
  struct Inner { const char *marker; const char *text; int fill; };
  // Order decides: a title with both markers gets FATAL and keeps " [annoyance]" in its text.
  static const Inner inner[] = {
    {" [fatal]", "FATAL", TolmLinearGradient::Orange},
    {" [annoyance]", "ANNOYANCE", TolmLinearGradient::Yellow},
  };
  for (const Inner &i : inner) {
    const QString marker = QString::fromLatin1(i.marker);
    if (title.contains(marker)) {
      badge.text = QString::fromLatin1(i.text);
      badge.fill = i.fill;
      // The marker includes its leading space, so "A [fatal] B" becomes "A B".
      badge.title.remove(marker);
      return badge;
    }
  }
  // Markers at the end of the title: cut once.
  struct Tail { const char *marker; const char *text; int fill; };
  static const Tail tails[] = {
    {" [is now declined]", "DECLINED", TolmLinearGradient::DarkGray},
    {" [is now completed]", "COMPLETED", TolmLinearGradient::Purple},
    {" [is now started]", "STARTED", TolmLinearGradient::Green},
    {" [updated]", "UPDATED", TolmLinearGradient::BadgeWhite | TolmLinearGradient::AllEdges},
    {" [is now planned]", "PLANNED", TolmLinearGradient::Peach},
    {" [is now under review]", "UNDER REVIEW", TolmLinearGradient::Steel},
  };
  // Reached only when no inner marker matched: "X [fatal] [updated]" has already returned FATAL
  // with the title "X [updated]".
  for (const Tail &t : tails) {
    const QString marker = QString::fromLatin1(t.marker);
    // Anything after the marker, even a trailing space, prevents the match.
    if (title.endsWith(marker)) {
      badge.text = QString::fromLatin1(t.text);
      badge.fill = t.fill;
      badge.title.chop(marker.size());
      return badge;
    }
  }
  return badge;
}
