#include "TextProgressBar.h"

TextProgressBar::TextProgressBar(int lineWidth, FILE *stream) : lineWidth(lineWidth), stream(stream)
{
  clock.start();
}

qint64 TextProgressBar::elapsedMilliseconds() const
{
  return clock.elapsed();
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
    const qint64 t = elapsedMilliseconds();
    clearLine();
    if (t > 1000)
      fprintf(stream, "%s completed in %0.1f seconds", taskText.toLocal8Bit().constData(), double(t) / 1000.0);
    else
      fprintf(stream, "%s completed in %0.1f milliseconds", taskText.toLocal8Bit().constData(), double(t));
    if (!unitText.isEmpty()) {
      const double seconds = double(t == 0 ? 1 : t) / 1000.0;
      fprintf(stream, " (%0.1f %s/sec)", double(step) / seconds, unitText.toLocal8Bit().constData());
    }
    fputc('\n', stream);
    taskText.clear();
    unitText.clear();
  }
  fflush(stream);
}
