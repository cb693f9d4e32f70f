#include "ZephbuildProjectLoadProgress.h"

#include <QByteArray>

#include <cstdio>

void ZephbuildProjectLoadProgress::print(const QString &text) const
{
  if (quiet)
    return;
  std::printf("%s%s\n", QByteArray(2 * level_, ' ').constData(), text.toLocal8Bit().constData());
}

void ZephbuildProjectLoadProgress::beginGroup(const QString &text, int)
{
  ++level_;
  print(text);
}

void ZephbuildProjectLoadProgress::endGroup()
{
  if (level_ > 0)
    --level_;
}

void ZephbuildProjectLoadProgress::addLine(const QString &text)
{
  print(text);
}

int ZephbuildProjectLoadProgress::depth() const
{
  return quiet ? 0 : level_;
}

void ZephbuildProjectLoadProgress::setProgress(int, int)
{
}
