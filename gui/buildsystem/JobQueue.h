#pragma once
// Runs a list of jobs one after the other, each a child process (an
// argument vector, never a shell) or an internal file copy, and writes
// their output into a text widget, a build log or both.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class BuildLog;
class QProcess;
class TextLogWidget;

struct Job
{
  QString title;
  QString workingDirectory;
  QStringList arguments; // the first is the program
  QStringList environment; // empty: the inherited environment
};

class JobQueue : public QObject
{
  Q_OBJECT
public:
  JobQueue(QObject *parent, BuildLog *log, bool echo);
  JobQueue(QObject *parent, TextLogWidget *text, bool echo);
  ~JobQueue() override;

  void add(const Job &job) { jobs_.append(job); }
  int pendingCount() const { return int(jobs_.size()); }
  bool isRunning() const { return process_ != nullptr; }

public slots:
  void start();
  void processExited();
  void readyReadStdout();
  void readyReadStderr();
  void clear();
  void kill();

signals:
  void jobDone(int status);
  void allJobsDone();

private:
  void output(const QString &text, bool isError);
  void drain(bool standardError, bool all);

  QList<Job> jobs_;
  QProcess *process_ = nullptr;
  QPointer<TextLogWidget> text_;
  QPointer<BuildLog> log_;
  bool echo_;
};
