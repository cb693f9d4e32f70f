#pragma once
// A source of matches for a typed key, and one match.

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>

struct MatchData {
  int matchStart = 0;   // the matched range within the text
  int matchLength = 0;
  QString text;         // the entry's name
  QString secondText;
  QString thirdText;
  int value = 0;
  QString badge;        // drawn at the right end of the row
  QPixmap icon;
  int first = 0;
  int second = 0;
};
Q_DECLARE_METATYPE(MatchData)

class MatchIterator {
public:
  virtual ~MatchIterator() = default;
  // The matches for the key (lower case, white space simplified), in
  // display order.
  virtual QList<MatchData> matches(const QString &key) = 0;
};
