#include "LineTracker.h"

int applyLineChange(int line, const LineChange &change)
{
  if (line == -1)
    return -1;
  if (change.delta < 0 && change.line <= line && line < change.line - change.delta)
    return -1;
  if (line >= change.line)
    return line + change.delta;
  return line;
}

LineTracker::LineTracker(const Path &path, bool keepHistory, QObject *parent)
  : QObject(parent), path_(path), keepHistory_(keepHistory)
{
  setObjectName(QStringLiteral("line-tracker"));
}

void LineTracker::clear()
{
  changes_.clear();
  lines_.clear();
}

void LineTracker::track(int line) { lines_[line] = line; }

int LineTracker::mapLine(int line) const
{
  auto it = lines_.find(line);
  if (it != lines_.end())
    return it.value();
  if (!keepHistory_)
    return -1;
  for (const LineChange &c : changes_) {
    line = applyLineChange(line, c);
    if (line == -1)
      return -1;
  }
  return line;
}

void LineTracker::changed(int line, int delta)
{
  const LineChange change{line, delta};
  for (auto it = lines_.begin(); it != lines_.end(); ++it)
    it.value() = applyLineChange(it.value(), change);
  if (keepHistory_)
    changes_.append(change);
}

bool trackerPathBefore(const LineTracker *tracker, const Path &path) { return tracker->path() < path; }

bool trackerBefore(const LineTracker *a, const LineTracker *b) { return a->path() < b->path(); }
