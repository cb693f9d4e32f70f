// Appending a build log of 100,000 lines (compiler command lines and
// coloured diagnostics, in chunks as a build process writes them) to the
// text log beside a plain QPlainTextEdit fed the same chunks, each shown
// and repainted after every chunk. Times in milliseconds, the best of three.
//
//   bench_textlog [lines]

#include "TextLogWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QStringList chunks(int lines) {
  QStringList out;
  QString chunk;
  for (int i = 0; i < lines; ++i) {
    if (i % 7 == 3)
      chunk += QStringLiteral("\033[01m\033[Ksrc/drivers/uart_%1.c:%2:5:\033[m\033[K \033[01;35m\033[Kwarning: \033[m\033[K"
                              "unused variable '\033[01m\033[Kstatus\033[m\033[K' [\033[01;35m\033[K-Wunused-variable\033[m\033[K]\n")
                   .arg(i % 40)
                   .arg(i % 900);
    else
      chunk += QStringLiteral("arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -O2 -g -Wall -c src/app/module_%1.c -o obj/module_%1.o\n")
                   .arg(i);
    if (i % 64 == 63) {
      out.append(chunk);
      chunk.clear();
    }
  }
  if (!chunk.isEmpty())
    out.append(chunk);
  return out;
}

double best(int runs, const std::function<void()> &work) {
  double out = 1e30;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    out = std::min(out, t.nsecsElapsed() / 1e6);
  }
  return out;
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
  const QStringList input = chunks(lines);

  const double ours = best(3, [&] {
    TextLogWidget log;
    log.resize(900, 600);
    log.show();
    for (const QString &c : input) {
      log.append(c);
      log.repaint();
    }
  });
  const double plain = best(3, [&] {
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(900, 600);
    edit.show();
    for (const QString &c : input) {
      edit.moveCursor(QTextCursor::End);
      edit.insertPlainText(c);
      edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
      edit.viewport()->repaint();
    }
  });
  std::printf("append %d lines in %lld chunks, shown after each chunk\n", lines, static_cast<long long>(input.size()));
  std::printf("  TextLogWidget:  %9.1f ms\n", ours);
  std::printf("  QPlainTextEdit: %9.1f ms (escape sequences not interpreted)\n", plain);
  return 0;
}
