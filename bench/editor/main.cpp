// Opening a 50 MB C file, typing 10,000 characters at its end and scrolling
// from the top to the bottom page by page, in our editor and in
// QPlainTextEdit on the same file.  Each editor runs in its own process so
// that the memory figures (peak resident size) are its own.
//
//   bench_editor [file]    (without a file, 50 MB of the repository's C++
//                           sources are written to a temporary file)

#include "CodeEdit.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/resource.h>

namespace {
long peakKilobytes() {
  struct rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

QString makeFile(const QString &dir) {
  QByteArray sources;
  QDirIterator it(QStringLiteral(MORVALEN_SOURCE_DIR "/engine"), {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext() && sources.size() < 8 << 20) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly)) sources += f.readAll();
  }
  const QString path = dir + "/big.c";
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  qint64 written = 0;
  while (written < 50ll << 20) written += out.write(sources);
  return path;
}

int runOne(const QString &which, const QString &file) {
  int argc = 1;
  char name[] = "bench_editor";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QElapsedTimer t;
  double open = 0, type = 0, scroll = 0;
  const QString typed = QString("x = y + 1; ").repeated(1000).left(10000);
  if (which == "ours") {
    CodeEdit e;
    if (qEnvironmentVariableIsSet("BENCH_NO_NUMBERS")) e.setLineNumberMode(0);
    e.resize(900, 700);
    e.show();
    QApplication::processEvents();
    t.start();
    e.load(Path(file));
    e.repaint();
    open = t.elapsed();
    t.restart();
    QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
    for (QChar c : typed) QTest::keyClick(&e, c.toLatin1());
    e.repaint();
    type = t.elapsed();
    t.restart();
    QTest::keyClick(&e, Qt::Key_Home, Qt::ControlModifier);
    QScrollBar *bar = e.verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
      bar->setValue(v);
      e.repaint();
    }
    scroll = t.elapsed();
  } else {
    QPlainTextEdit e;
    e.resize(900, 700);
    e.setFont(QFont("DejaVu Sans Mono", 10));
    e.show();
    QApplication::processEvents();
    t.start();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    e.setPlainText(QString::fromUtf8(f.readAll()));
    e.repaint();
    open = t.elapsed();
    t.restart();
    QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
    for (QChar c : typed) QTest::keyClick(&e, c.toLatin1());
    e.repaint();
    type = t.elapsed();
    t.restart();
    QTest::keyClick(&e, Qt::Key_Home, Qt::ControlModifier);
    QScrollBar *bar = e.verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
      bar->setValue(v);
      e.repaint();
    }
    scroll = t.elapsed();
  }
  std::printf("%s %.0f %.0f %.0f %ld\n", which.toLatin1().constData(), open, type, scroll, peakKilobytes());
  return 0;
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 4 && QByteArray(argv[1]) == "--one") return runOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  QTemporaryDir tmp;
  const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : makeFile(tmp.path());
  std::printf("file: %s, %lld bytes\n", file.toLocal8Bit().constData(), (long long)QFileInfo(file).size());
  std::printf("%-16s %10s %10s %10s %12s\n", "editor", "open ms", "type ms", "scroll ms", "peak KiB");
  for (const char *which : {"ours", "QPlainTextEdit"}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QString::fromLocal8Bit(argv[0]), {"--one", which, file});
    p.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (f.size() < 5) {
      std::printf("%-16s failed\n", which);
      continue;
    }
    std::printf("%-16s %10s %10s %10s %12s", which, qPrintable(f[1]), qPrintable(f[2]), qPrintable(f[3]),
                qPrintable(f[4]));
  }
  return 0;
}
