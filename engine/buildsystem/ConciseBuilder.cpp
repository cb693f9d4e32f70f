#include "ConciseBuilder.h"

ConciseBuilder::ConciseBuilder(int jobNumber, DiagnosticParser *parser) : TolmBuilder(jobNumber, parser) {}

BuildLogEvent *ConciseBuilder::beginGroup(ProjectElement *, const QString &, const QString &, int) { return nullptr; }

void ConciseBuilder::endGroup(ProjectElement *, const QString &) {}

void ConciseBuilder::beginNode(ProjectElement *, const QString &) {}

void ConciseBuilder::setStepCount(ProjectElement *, const QString &, int) {}

void ConciseBuilder::nextStep() {}

void ConciseBuilder::warning(const QString &) {}

void ConciseBuilder::note(const QString &) {}

void ConciseBuilder::message(const QString &) {}

void ConciseBuilder::status(const QString &) {}

void ConciseBuilder::runCommand(const QString &workingDirectory, const QStringList &arguments,
                                const QString &outputFile)
{
  // A builder marked as showing only must not change anything on disk.
  if (showsOnly) {
    ++commandsHeld_;
    return;
  }
  TolmBuilder::runCommand(workingDirectory, arguments, outputFile);
}

void ConciseBuilder::startCommand(const QString &workingDirectory, const QStringList &arguments,
                                  const QString &outputFile)
{
  if (showsOnly) {
    ++commandsHeld_;
    return;
  }
  TolmBuilder::startCommand(workingDirectory, arguments, outputFile);
}

bool ConciseBuilder::poll() { return showsOnly ? true : TolmBuilder::poll(); }
