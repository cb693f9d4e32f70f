/*
 * Gives the build callbacks empty bodies; only idleWhileBusy does something, calling the virtual
 * idle, so a subclass that overrides idle alone is also reached there.
 */
#include "Idler.h"

Idler::Idler() = default;
Idler::~Idler() = default;

void Idler::idle() {}
void Idler::beginProject(ProjectElement *, const QString &, const QString &, int) {}
void Idler::projectStepDone(ProjectElement *, const QString &) {}
void Idler::endProject(ProjectElement *, const QString &) {}
BuildLogEvent *Idler::findGroup(ProjectElement *, const QString &)
{
  return nullptr;
}
void Idler::clear() {}
void Idler::idleWhileBusy(int, Builder *const *)
{
  idle();
}
