/*
 * Reads source lines for the debugger from local files and hands its error texts to the main
 * window; a file's lines are cached by path after the first request.
 */
#include "GDBSarnelDebugger.h"

#include "TolmWindow.h"

#include <QFile>
#include <QFileInfo>

GDBSarnelDebugger::GDBSarnelDebugger(TolmWindow *window) : window_(window) {}

GDBSarnelDebugger::~GDBSarnelDebugger() = default;

void GDBSarnelDebugger::hostReportError(const QString &text)
{
  if (window_)
    window_->showError(text);
}

QString GDBSarnelDebugger::hostLocateSourceFile(const QString &path)
{
  return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
}

QString GDBSarnelDebugger::hostSourceLine(const QString &path, int line)
{
  auto it = sources_.find(path);
  // A file that can't be opened is cached too, as an empty list, so its lines come back empty.
  if (it == sources_.end()) {
    QStringList lines;
    QFile file(hostLocateSourceFile(path));
    if (file.open(QIODevice::ReadOnly)) {
      lines = QString::fromUtf8(file.read(64 * 1024 * 1024)).split(QLatin1Char('\n'));
      for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
          l.chop(1);
    }
    it = sources_.insert(path, lines);
  }
  return line >= 1 && line <= it->size() ? it->at(line - 1) : QString();
}
