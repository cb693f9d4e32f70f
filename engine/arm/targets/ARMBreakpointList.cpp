#include "ARMBreakpointList.h"

#include <algorithm>
#include <exception>

#include "ARMBreakpoint.h"

ARMBreakpointList::ARMBreakpointList() = default;

ARMBreakpointList::~ARMBreakpointList()
{
  for (ARMBreakpoint *breakpoint : list)
    delete breakpoint;
}

void ARMBreakpointList::add(ARMBreakpoint *breakpoint)
{
  if (breakpoint && std::find(list.begin(), list.end(), breakpoint) == list.end())
    list.push_back(breakpoint);
}

bool ARMBreakpointList::remove(ARMBreakpoint *breakpoint)
{
  hitList.erase(std::remove(hitList.begin(), hitList.end(), breakpoint), hitList.end());
  auto it = std::find(list.begin(), list.end(), breakpoint);
  if (it == list.end())
    return false;
  list.erase(it);
  return true;
}

bool ARMBreakpointList::sharesAddress(const ARMBreakpoint *breakpoint) const
{
  for (const ARMBreakpoint *other : list)
    if (other != breakpoint && other->address() == breakpoint->address())
      return true;
  return false;
}

void ARMBreakpointList::liftAll(bool temporaryOnly)
{
  std::exception_ptr failure;
  for (ARMBreakpoint *breakpoint : list) {
    if (temporaryOnly && !breakpoint->isTemporary())
      continue;
    if (breakpoint->isTemporary() && sharesAddress(breakpoint))
      continue;
    try {
      breakpoint->lift();
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  dropAll(temporaryOnly);
  if (failure)
    std::rethrow_exception(failure);
}

void ARMBreakpointList::dropAll(bool temporaryOnly)
{
  std::vector<ARMBreakpoint *> kept;
  for (ARMBreakpoint *breakpoint : list) {
    if (temporaryOnly && !breakpoint->isTemporary()) {
      kept.push_back(breakpoint);
      continue;
    }
    hitList.erase(std::remove(hitList.begin(), hitList.end(), breakpoint), hitList.end());
    delete breakpoint;
  }
  list.swap(kept);
}

void ARMBreakpointList::applyAll()
{
  for (ARMBreakpoint *breakpoint : list) {
    if (breakpoint->isTemporary()) {
      bool duplicate = false;
      for (const ARMBreakpoint *other : list)
        if (breakpoint->sameAs(other)) {
          duplicate = true;
          break;
        }
      if (duplicate)
        continue;
    }
    breakpoint->apply();
  }
}

bool ARMBreakpointList::checkStop(uint32_t pc, bool &ignoredOut)
{
  hitList.clear();
  bool any = false;
  for (ARMBreakpoint *breakpoint : list) {
    if (!breakpoint->shouldStop(pc, ignoredOut))
      continue;
    any = true;
    if (!breakpoint->isTemporary() && std::find(hitList.begin(), hitList.end(), breakpoint) == hitList.end())
      hitList.push_back(breakpoint);
  }
  return any;
}

void ARMBreakpointList::clearHits()
{
  hitList.clear();
}

ARMBreakpoint *ARMBreakpointList::findAt(uint32_t address) const
{
  for (ARMBreakpoint *breakpoint : list)
    if (breakpoint->isSetAt(address))
      return breakpoint;
  return nullptr;
}

void ARMBreakpointList::forget()
{
  list.clear();
  hitList.clear();
}
