#include "TextProgressBar.h"

#include <algorithm>

TextProgressBar::TextProgressBar(int lineWidth, FILE *stream) : lineWidth(lineWidth), stream(stream)
{
  clock.start();
}

qint64 TextProgressBar::elapsedMicroseconds() const
{
  return clock.nsecsElapsed() / 1000;
}

void TextProgressBar::clearLine()
{
  if (!drawsBar)
    return;
  fputc('\r', stream);
  for (int i = 0; i < lineWidth - 1; ++i)
    fputc(' ', stream);
  fputc('\r', stream);
}

void TextProgressBar::drawBar()
{
  if (!drawsBar || taskText.isEmpty())
    return;
  fprintf(stream, "\r%s [", taskText.toLocal8Bit().constData());
  // A total of 0 (not known yet) shows an empty bar.
  const double fraction = total > 0 ? double(done) / double(total) : 0.0;
  int stars = done != 0 ? int(fraction * barWidth) : 0;
  if (stars > barWidth)
    stars = barWidth;
  for (int i = 0; i < stars; ++i)
    fputc('*', stream);
  for (int i = stars; i < barWidth; ++i)
    fputc('.', stream);
  fputs("] ", stream);
  fprintf(stream, "%3d%% ", done != 0 ? int(fraction * 100) : 0);
}

void TextProgressBar::message(const QString &text)
{
  clearLine();
  fprintf(stream, "%s\n", text.toLocal8Bit().constData());
  drawBar();
  fflush(stream);
}

void TextProgressBar::progress(int step, int steps, const char *task, const char *units)
{
  if (task) {
    taskText = QString::fromLocal8Bit(task);
    barWidth = lineWidth - int(taskText.toLocal8Bit().size()) - 10;
    if (barWidth < 0)
      barWidth = 0;
    clock.restart();
  }
  if (units)
    unitText = QString::fromLocal8Bit(units);
  if (steps != -1)
    total = steps;
  if (step != -1)
    done = step;
  drawBar();
  if (step == total && !taskText.isEmpty()) {
    // One measured time gives both the time shown and the rate, in the
    // unit that fits it (a time too short to measure counts as 1 µs).
    const qint64 t = std::max<qint64>(elapsedMicroseconds(), 1);
    const QByteArray task = taskText.toLocal8Bit();
    clearLine();
    if (t > 1000000)
      fprintf(stream, "%s completed in %0.1f seconds", task.constData(), double(t) / 1e6);
    else if (t >= 1000)
      fprintf(stream, "%s completed in %0.1f milliseconds", task.constData(), double(t) / 1e3);
    else
      fprintf(stream, "%s completed in %0.1f microseconds", task.constData(), double(t));
    if (!unitText.isEmpty())
      fprintf(stream, " (%0.1f %s/sec)", double(step) * 1e6 / double(t), unitText.toLocal8Bit().constData());
    fputc('\n', stream);
    taskText.clear();
    unitText.clear();
  }
  fflush(stream);
}
