#pragma once
// Follows the line numbers of one file while it is edited: the lines
// registered with the tracker move with every change of the file's line
// count, and with a history kept, any other line can be mapped later
// through the recorded changes.

#include "Path.h"

#include <QList>
#include <QMap>
#include <QObject>

// One change of a file's line count: delta lines inserted (positive) or
// removed (negative) from the line on.
struct LineChange
{
  int line = -1;
  int delta = 0;
};

// Where a 0-based line stands after one change: -1 when the change removed
// it, or when it was removed before.
int applyLineChange(int line, const LineChange &change);

class LineTracker : public QObject
{
  Q_OBJECT
public:
  // Named "line-tracker".
  LineTracker(const Path &path, bool keepHistory, QObject *parent = nullptr);
  const Path &path() const { return path_; }
  bool keepsHistory() const { return keepHistory_; }
  // The current line of a line as first tracked; -1 once it was deleted,
  // the line itself when it is not tracked.
  int currentLine(int line) const { return lines_.value(line, line); }
  const QList<LineChange> &changes() const { return changes_; }
  // The current line of a tracked line; for another line the recorded
  // changes applied in order (-1 without history or once deleted).
  int mapLine(int line) const;
  // One change applied to one line (applyLineChange).
  static int apply(int value, int line, int delta) { return applyLineChange(value, {line, delta}); }
  int trackedCount() const { return int(lines_.size()); }

public slots:
  void clear();
  void track(int line);
  void changed(int line, int delta);

private:
  Path path_;
  bool keepHistory_;
  QList<LineChange> changes_;
  QMap<int, int> lines_;
};

// The order of trackers by their paths (Path ordering).
bool trackerPathBefore(const LineTracker *tracker, const Path &path);
bool trackerBefore(const LineTracker *a, const LineTracker *b);
