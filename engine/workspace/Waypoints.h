#pragma once

#include "Bookmark.h"

class HistoryManager;

// Back and forward through the places the user worked at.  Waypoints are
// the entries of a history store, ordered by their sequence numbers; the
// pinned ones are snap points, recorded on purpose.  The trail also holds
// the current place, which is not stored until it is recorded.
Bookmark nextWaypoint(const HistoryManager &manager, const Bookmark &bookmark);
Bookmark previousWaypoint(const HistoryManager &manager, const Bookmark &bookmark);
Bookmark nextSnapPoint(const HistoryManager &manager, const Bookmark &bookmark);
Bookmark previousSnapPoint(const HistoryManager &manager, const Bookmark &bookmark);

class WaypointTrail
{
public:
  explicit WaypointTrail(HistoryManager *manager) : manager_(manager) {}

  HistoryManager *manager() const { return manager_; }
  const Bookmark &current() const { return current_; }
  void setCurrent(const Bookmark &bookmark) { current_ = bookmark; }

  // The editor's current place (when the store records).
  void trackLocation(const Bookmark &place);
  // Records the place as a snap point; later waypoints are dropped.
  void record(Bookmark place);
  // Moves to the next or previous waypoint and makes it current; false
  // (with the current place unchanged) when there is none.
  bool forward(Bookmark *target);
  bool back(Bookmark *target);

private:
  HistoryManager *manager_;
  Bookmark current_;
};
