#include "Waypoints.h"

#include "HistoryManager.h"

namespace {

Bookmark step(const HistoryManager &manager, const Bookmark &from, bool forward, bool snapOnly)
{
  const QList<Bookmark> all = manager.sortedBookmarks(HistoryGrouping(24), 9999);
  const Bookmark *best = nullptr;
  for (const Bookmark &b : all) {
    if (snapOnly && !b.isPinned())
      continue;
    if (forward ? b.id() > from.id() : b.id() < from.id()) {
      if (!best || (forward ? b.id() < best->id() : b.id() > best->id()))
        best = &b;
    }
  }
  if (best)
    return *best;
  // No place: before the first or after the last waypoint.
  return Bookmark();
}

} // namespace

Bookmark nextWaypoint(const HistoryManager &m, const Bookmark &b) { return step(m, b, true, false); }
Bookmark previousWaypoint(const HistoryManager &m, const Bookmark &b) { return step(m, b, false, false); }
Bookmark nextSnapPoint(const HistoryManager &m, const Bookmark &b) { return step(m, b, true, true); }
Bookmark previousSnapPoint(const HistoryManager &m, const Bookmark &b) { return step(m, b, false, true); }

void WaypointTrail::trackLocation(const Bookmark &place)
{
  if (!manager_->isEnabled())
    return;
  if (current_.isPinned()) {
    if (current_.location() == place.location() && current_.id() != manager_->highestId()) {
      current_.setLine(place.line());
      current_.setTitle(place.title());
      manager_->insertBookmark(current_);
      return;
    }
    const Bookmark next = nextWaypoint(*manager_, current_);
    if (!next.location().isEmpty() && next.location() != place.location())
      manager_->removeFrom(next);
    current_ = place;
    return;
  }
  if (!current_.location().isEmpty())
    manager_->removeFrom(current_);
  current_ = place;
}

void WaypointTrail::record(Bookmark place)
{
  // The waypoints after the current place go; a current place that is a
  // stored waypoint itself stays.
  if (manager_->contains(current_))
    manager_->removeFrom(nextWaypoint(*manager_, current_));
  else
    manager_->removeFrom(current_);
  place.setPinned(true);
  manager_->insertBookmark(place);
  current_ = place;
}

bool WaypointTrail::forward(Bookmark *target)
{
  const Bookmark next = nextWaypoint(*manager_, current_);
  if (next.location().isEmpty())
    return false;
  current_ = next;
  *target = next;
  return true;
}

bool WaypointTrail::back(Bookmark *target)
{
  const Bookmark previous = previousWaypoint(*manager_, current_);
  if (previous.location().isEmpty())
    return false;
  current_ = previous;
  *target = previous;
  return true;
}
