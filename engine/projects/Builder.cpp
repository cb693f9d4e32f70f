#include "Builder.h"

Builder::Builder() = default;
Builder::~Builder() = default;

BuildLogEvent *Builder::beginGroup(ProjectElement *, const QString &, const QString &, int)
{
  return nullptr;
}

void Builder::endGroup(ProjectElement *, const QString &) {}
void Builder::beginNode(ProjectElement *, const QString &) {}
void Builder::setStepCount(ProjectElement *, const QString &, int count) { stepCount = count; }
void Builder::runCommand(const QString &, const QStringList &, const QString &) {}
void Builder::startCommand(const QString &, const QStringList &, const QString &) {}
bool Builder::poll() { return false; }
void Builder::nextStep() {}
void Builder::error(const QString &) {}
void Builder::warning(const QString &) {}
void Builder::note(const QString &) {}
void Builder::message(const QString &) {}
void Builder::status(const QString &) {}
void Builder::terminate() {}
DiagnosticParser *Builder::diagnosticParser() { return nullptr; }
void Builder::pushGroup(BuildLogEvent *) {}
