// script_bench: times the engine against duk on the same script files.
#include "ESContext.h"
#include "ESConversions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace {

double engineMilliseconds(const QString &fileName, const QString &source, QString &result)
{
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  try {
    ESEvalResult r = context->evaluate(fileName, source);
    result = r.status == ESEvalNormal ? toString(context.get(), r.value) : QStringLiteral("(failed)");
  } catch (const ESFatalError &e) {
    result = QStringLiteral("fatal: ") + e.message;
  }
  context.reset();
  return timer.nsecsElapsed() / 1e6;
}

double dukMilliseconds(const QString &duk, const QString &fileName, bool &ok)
{
  QElapsedTimer timer;
  timer.start();
  QProcess p;
  p.start(duk, {fileName});
  ok = p.waitForFinished(120000) && p.exitCode() == 0;
  return timer.nsecsElapsed() / 1e6;
}

// The memory a million stores a[i] = i add to a context, per element.
double bytesPerElement()
{
  std::unique_ptr<ESContext> context(ESContext::createGlobals());
  context->evaluate(QString(), QStringLiteral("var a = []; a[0] = 0;"));
  const size_t before = context->memoryInUse();
  const int n = 1000000;
  context->evaluate(QString(), QStringLiteral("for (var i = 0; i < %1; i++) a[i] = i;").arg(n));
  return double(context->memoryInUse() - before) / n;
}

} // namespace

int main(int argc, char **argv)
{
  int repeats = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
  if (repeats < 1)
    repeats = 1;
  const QString duk = QStringLiteral(SCRIPT_BENCH_DUK);
  QDir dir(QStringLiteral(SCRIPT_BENCH_PROGRAMS));

  // Start-up: a context and an empty script.
  double best = 1e9;
  for (int i = 0; i < 20; i++) {
    QString ignored;
    best = std::min(best, engineMilliseconds(QString(), QString(), ignored));
  }
  std::printf("context start and empty script: %.3f ms (goal: under 1 ms)\n", best);
  std::printf("memory per dense array element: %.1f bytes (goal: at most 16 plus the 16-byte value)\n\n",
              bytesPerElement());

  std::printf("%-16s %12s %12s %8s  %s\n", "program", "engine ms", "duk ms", "ratio", "engine result");
  std::printf("(best of %d runs each; duk's time includes its process start)\n", repeats);
  for (const QString &name : dir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name)) {
    QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    QString source = QString::fromUtf8(f.readAll());
    double ours = 1e18, theirs = 1e18;
    QString result;
    bool dukOk = !duk.isEmpty();
    for (int r = 0; r < repeats; r++) {
      ours = std::min(ours, engineMilliseconds(path, source, result));
      if (dukOk)
        theirs = std::min(theirs, dukMilliseconds(duk, path, dukOk));
    }
    if (dukOk)
      std::printf("%-16s %12.2f %12.2f %8.2f  %s\n", qPrintable(name), ours, theirs, ours / theirs, qPrintable(result));
    else
      std::printf("%-16s %12.2f %12s %8s  %s\n", qPrintable(name), ours, "(no duk)", "-", qPrintable(result));
  }
  return 0;
}
