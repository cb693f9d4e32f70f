#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdio>

// A progress bar of characters on one console line, for the command-line
// programs: "task [*****.....]  50% ", then a summary line with the time
// taken (and a rate when the steps have a unit) when the last step is
// reached.  Messages are printed above the bar.
// (A QObject, so that progress signals can be connected to it by member
// function.)
class TextProgressBar : public QObject
{
public:
  explicit TextProgressBar(int lineWidth, FILE *stream = stdout);

  // step and steps -1 keep the previous values; a null task or unit keeps
  // the previous text.  A new task restarts the clock.
  void progress(int step, int steps, const char *task, const char *units);
  void message(const QString &text);
  // Without the bar (into a pipe or a file, where the frames of a bar
  // would pile up) only the summary line of each task and the messages
  // are written.
  void setDrawsBar(bool draws) { drawsBar = draws; }

protected:
  // Microseconds since the task started.
  virtual qint64 elapsedMicroseconds() const;

private:
  void clearLine();
  void drawBar();

  int lineWidth;
  int total = 0;
  int done = 0;
  QString taskText;
  QString unitText;
  int barWidth = 0;
  QElapsedTimer clock;
  FILE *stream;
  bool drawsBar = true;
};
