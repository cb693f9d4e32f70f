// Colouring a large C file: the whole file from scratch, the re-colouring
// after an edit at its top that opens a comment, and the worst keystroke
// (an edit at the top followed by colouring the visible lines) beside them.
//
//   bench_colouring [megabytes]   (default 50; the text repeats /usr/include headers)

#include "CodeEditBuffer.h"
#include "CodeEditCParser.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
  const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
  QStringList sample;
  QDirIterator it("/usr/include", {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
  qint64 sampleSize = 0;
  while (it.hasNext() && sampleSize < 4 * 1024 * 1024) {
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString &l : lines) sampleSize += l.size() + 1;
    sample += lines;
  }
  if (sample.isEmpty()) {
    std::fprintf(stderr, "error: no headers under /usr/include\n");
    return 1;
  }
  CodeEditBuffer buffer;
  qint64 size = 0;
  while (size < megabytes * 1024 * 1024)
    for (const QString &l : sample) {
      buffer.appendLine(l);
      size += l.size() + 1;
    }
  CodeEditCParser parser;
  buffer.setParser(&parser);
  QElapsedTimer t;
  t.start();
  buffer.reparse();
  for (int i = 0; i < buffer.lineCount(); ++i) buffer.styledLine(i);
  const double whole = t.nsecsElapsed() / 1e6;

  t.restart();
  buffer.insert(CodeBufferPosition(0, 0), "/*");
  buffer.reparse();
  const double topComment = t.nsecsElapsed() / 1e6;
  buffer.remove(CodeBufferPosition(0, 0), CodeBufferPosition(0, 2));
  buffer.reparse();

  double worst = 0;
  const char *keys = "int x = foo(1); \"s\" /* c */ ";
  for (int k = 0; keys[k]; ++k) {
    t.restart();
    buffer.insert(CodeBufferPosition(0, k), QString(QChar(keys[k])));
    buffer.reparse();
    for (int i = 0; i < 60; ++i) buffer.styledLine(i);
    worst = qMax(worst, t.nsecsElapsed() / 1e6);
  }
  std::printf("C file %.1f MB, %d lines\n", size / 1048576.0, buffer.lineCount());
  std::printf("colour the whole file:            %9.1f ms\n", whole);
  std::printf("re-colour after \"/*\" at the top:  %9.1f ms\n", topComment);
  std::printf("worst keystroke (visible lines):  %9.3f ms\n", worst);
  return 0;
}
