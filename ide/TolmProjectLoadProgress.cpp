#include "TolmProjectLoadProgress.h"

#include "BuildLog.h"

#include <QCoreApplication>
#include <QEventLoop>

void TolmProjectLoadProgress::beginGroup(const QString &text, int kind)
{
  if (quiet_ || !log_)
    return;
  ++depth_;
  if (depth_ == 1) {
    int flag = 0;
    switch (kind) {
    case 0: flag = 0x40000; break;
    case 2: flag = 0x20000; break;
    case 3: flag = 0x80000; break;
    default: break;
    }
    group_ = log_->beginGroup(text, 0x406800 | flag);
  } else {
    log_->beginGroup(text, 0x402800);
  }
  // The log repaints while the solution loads; the user's input waits.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 1000);
}

void TolmProjectLoadProgress::endGroup()
{
  if (quiet_ || !log_ || depth_ == 0)
    return;
  log_->endGroup();
  if (--depth_ == 0)
    group_ = nullptr;
}

void TolmProjectLoadProgress::addLine(const QString &text)
{
  if (log_)
    log_->addMessage(text);
}

void TolmProjectLoadProgress::setProgress(int step, int total)
{
  if (quiet_ || !log_ || !group_)
    return;
  log_->setStepCount(group_, total);
  log_->setStepsDone(group_, step);
}
