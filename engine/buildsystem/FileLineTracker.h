#pragma once
// The line trackers of every file of one result list, kept sorted by path
// and found by binary search.

#include "LineTracker.h"

#include <QList>
#include <QObject>

class FileLineTracker : public QObject
{
  Q_OBJECT
public:
  // keepHistory is passed to every tracker made.
  FileLineTracker(QObject *parent, const QString &name, bool keepHistory);
  ~FileLineTracker() override;
  LineTracker *tracker(const Path &path) const;
  int trackerCount() const { return int(trackers_.size()); }
  // The current line of a tracked line of a file.
  int currentLine(const Path &path, int line) const;

public slots:
  // Deletes every tracker.
  void clear();
  void track(const Path &path, int line);
  void changed(const Path &path, int line, int delta);

private:
  int lowerBound(const Path &path) const;
  bool keepHistory_;
  QList<LineTracker *> trackers_;
};
