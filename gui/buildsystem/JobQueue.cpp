/*
 * Runs the queued jobs one after the other: start() loops until a child is launched, then returns
 * to the event loop, and the child's finished signal leads through processExited() back into
 * start(). Copies and jobs that cannot start finish inside the loop itself. Output goes line by
 * line to whichever sink still exists, both being guarded pointers. kill() ends everything without
 * jobDone or allJobsDone.
 */
#include "JobQueue.h"

#include "BuildLog.h"
#include "TextLogWidget.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

JobQueue::JobQueue(QObject *parent, BuildLog *log, bool echo) : QObject(parent), log_(log), echo_(echo) {}
JobQueue::JobQueue(QObject *parent, TextLogWidget *text, bool echo) : QObject(parent), text_(text), echo_(echo) {}

JobQueue::~JobQueue() { kill(); }

void JobQueue::output(const QString &text, bool isError)
{
  if (text_)
    text_->append(text + QLatin1Char('\n'));
  if (log_)
    log_->processOutput(text, isError);
}

void JobQueue::start()
{
  while (!jobs_.isEmpty()) {
    const Job job = jobs_.takeFirst();
    output(job.title, false);
    const QDir dir(job.workingDirectory);
    if (echo_) {
      output(QStringLiteral("cd ") + dir.absolutePath(), false);
      output(job.arguments.join(QLatin1Char(' ')), false);
    }
    // The calls to first() and takeFirst() below need a non-empty list, so an empty argument
    // vector ends here with status 1.
    if (job.arguments.isEmpty()) {
      output(QStringLiteral("Can't start process "), true);
      emit jobDone(1);
      continue;
    }
    if (job.arguments.first() == QLatin1String("cp")) {
      const QString from = dir.absoluteFilePath(job.arguments.value(1));
      const QString to = dir.absoluteFilePath(job.arguments.value(2));
      bool ok = job.arguments.size() == 3 && QFile::exists(from);
      if (ok) {
        // QFile::copy() does not overwrite, so an existing target is removed first, but only once
        // the source is known to exist.
        if (QFile::exists(to))
          QFile::remove(to);
        ok = QFile::copy(from, to);
      }
      if (!ok)
        output(QStringLiteral("Copy failed"), true);
      // Every job reports its end, a copy that worked included.
      emit jobDone(ok ? 0 : 1);
      continue;
    }
    process_ = new QProcess(this);
    process_->setWorkingDirectory(job.workingDirectory);
    if (!job.environment.isEmpty()) {
      QProcessEnvironment env;
      // Splits at the first equals sign only: A=b=c gives the name A and the value b=c. These
      // entries replace the inherited environment instead of adding to it.
      for (const QString &entry : job.environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
      process_->setProcessEnvironment(env);
    }
    connect(process_, &QProcess::readyReadStandardOutput, this, &JobQueue::readyReadStdout);
    connect(process_, &QProcess::readyReadStandardError, this, &JobQueue::readyReadStderr);
    connect(process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &JobQueue::processExited);
    QStringList args = job.arguments;
    const QString program = args.takeFirst();
    process_->start(program, args);
    if (!process_->waitForStarted(30000)) {
      delete process_;
      process_ = nullptr;
      output(QStringLiteral("Can't start process ") + program, true);
      emit jobDone(1);
      continue;
    }
    return;
  }
  emit allJobsDone();
  if (log_)
    log_->endGroup();
}

void JobQueue::drain(bool standardError, bool all)
{
  if (!process_)
    return;
  process_->setReadChannel(standardError ? QProcess::StandardError : QProcess::StandardOutput);
  // Takes complete lines only; a partial one stays buffered until its line feed arrives or
  // processExited() reads the rest.
  while (process_->canReadLine()) {
    output(QString::fromLocal8Bit(process_->readLine()).remove(QLatin1Char('\n')), standardError);
    if (!all)
      break;
  }
}

void JobQueue::readyReadStdout()
{
  const QSignalBlocker block(process_);
  drain(false, true);
}

void JobQueue::readyReadStderr()
{
  const QSignalBlocker block(process_);
  drain(true, true);
}

void JobQueue::processExited()
{
  if (!process_)
    return;
  {
    const QSignalBlocker block(process_);
    drain(true, true);
    drain(false, true);
    // A last line without a line feed.
    for (bool err : {true, false}) {
      process_->setReadChannel(err ? QProcess::StandardError : QProcess::StandardOutput);
      const QByteArray rest = process_->readAll();
      if (!rest.isEmpty())
        output(QString::fromLocal8Bit(rest).remove(QLatin1Char('\n')), err);
    }
  }
  // A crashed child reports -1, whatever its exit code.
  const int status = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
  // This slot runs inside the process's own finished signal, hence deleteLater(). Clearing
  // process_ before jobDone makes isRunning() false in directly connected slots.
  process_->deleteLater();
  process_ = nullptr;
  emit jobDone(status);
  start();
}

void JobQueue::clear() { jobs_.clear(); }

void JobQueue::kill()
{
  jobs_.clear();
  if (process_) {
    // Keeps the killed child's finished signal from reaching processExited(), which would emit
    // jobDone.
    const QSignalBlocker block(process_);
    process_->kill();
    process_->waitForFinished(30000);
    delete process_;
    process_ = nullptr;
  }
}
