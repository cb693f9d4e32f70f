// The breakpoints of one device context, and the ones hit at the last stop.
// The list owns its breakpoints: dropping one deletes it.
#ifndef MORVALEN_ARMBREAKPOINTLIST_H
#define MORVALEN_ARMBREAKPOINTLIST_H

#include <cstdint>
#include <vector>

class ARMBreakpoint;

class ARMBreakpointList
{
public:
  ARMBreakpointList();
  ARMBreakpointList(const ARMBreakpointList &) = delete;
  ARMBreakpointList &operator=(const ARMBreakpointList &) = delete;
  ~ARMBreakpointList();

  // Appends unless the breakpoint is already in the list.
  void add(ARMBreakpoint *breakpoint);
  // Takes the breakpoint out of the list and the hit list without deleting
  // it; false when it was not listed.
  bool remove(ARMBreakpoint *breakpoint);
  // Lifts every breakpoint (only the temporary ones when asked), except a
  // temporary one that shares its address with another, then drops them.
  // A failing lift still drops; the first failure is passed on afterwards.
  void liftAll(bool temporaryOnly);
  // Deletes every breakpoint (only the temporary ones when asked).
  void dropAll(bool temporaryOnly);
  // Applies every breakpoint, but a temporary one only when no other
  // breakpoint is the same as it.
  void applyAll();
  // Asks every breakpoint whether the PC stops it, records each
  // non-temporary hit once, and answers whether any hit.
  bool checkStop(uint32_t pc, bool &ignoredOut);
  void clearHits();
  // The first breakpoint set at the address, or null.
  ARMBreakpoint *findAt(uint32_t address) const;
  // Empties the list without deleting (the caller has taken them over).
  void forget();

  const std::vector<ARMBreakpoint *> &breakpoints() const { return list; }
  const std::vector<ARMBreakpoint *> &hits() const { return hitList; }
  bool isEmpty() const { return list.empty(); }

private:
  bool sharesAddress(const ARMBreakpoint *breakpoint) const;

  std::vector<ARMBreakpoint *> list;
  std::vector<ARMBreakpoint *> hitList;
};

#endif
