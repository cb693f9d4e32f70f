#include "FileLineTracker.h"

#include <algorithm>

FileLineTracker::FileLineTracker(QObject *parent, const QString &name, bool keepHistory)
  : QObject(parent), keepHistory_(keepHistory)
{
  setObjectName(name);
}

FileLineTracker::~FileLineTracker() { clear(); }

int FileLineTracker::lowerBound(const Path &path) const
{
  auto it = std::lower_bound(trackers_.begin(), trackers_.end(), path, trackerPathBefore);
  return int(it - trackers_.begin());
}

LineTracker *FileLineTracker::tracker(const Path &path) const
{
  const int i = lowerBound(path);
  if (i < trackers_.size() && trackers_[i]->path() == path)
    return trackers_[i];
  return nullptr;
}

int FileLineTracker::currentLine(const Path &path, int line) const
{
  LineTracker *t = tracker(path);
  return t ? t->currentLine(line) : line;
}

void FileLineTracker::clear()
{
  qDeleteAll(trackers_);
  trackers_.clear();
}

void FileLineTracker::track(const Path &path, int line)
{
  const int i = lowerBound(path);
  LineTracker *t = nullptr;
  if (i < trackers_.size() && trackers_[i]->path() == path) {
    t = trackers_[i];
  } else {
    t = new LineTracker(path, keepHistory_, this);
    trackers_.insert(i, t);
  }
  t->track(line);
}

void FileLineTracker::changed(const Path &path, int line, int delta)
{
  if (LineTracker *t = tracker(path))
    t->changed(line, delta);
}
