/*
 * Swallows what a build sends it; beginGroup answers null, so there is no log event for a caller
 * to use.
 */
#include "NullBuilder.h"

BuildLogEvent *NullBuilder::beginGroup(ProjectElement *, const QString &, const QString &, int) { return nullptr; }

void NullBuilder::endGroup(ProjectElement *, const QString &) {}

void NullBuilder::runCommand(const QString &, const QStringList &, const QString &) {}

void NullBuilder::error(const QString &) {}

void NullBuilder::nextStep() {}
