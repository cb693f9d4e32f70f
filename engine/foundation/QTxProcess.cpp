#include "QTxProcess.h"

#include "Path.h"

#include <QFile>

QTxProcess::QTxProcess(QStringList *out, QStringList *err) : outputLines(out), errorLines(err) {}

QTxProcess::~QTxProcess() = default;

void QTxProcess::outputLine(int kind, const char *text)
{
  QStringList *list = kind == 1 ? outputLines : errorLines;
  if (list)
    list->append(QString::fromLocal8Bit(text));
}

int runProcess(const QStringList &command, bool wait, const QString &workingDirectory, QStringList *outputLines,
               QStringList *errorLines)
{
  // Arguments and file names keep every character: they go to the program in
  // the local 8-bit encoding, as the file system names them.
  QList<QByteArray> arguments;
  for (const QString &word : command)
    arguments.append(word.toLocal8Bit());
  const QByteArray directory = QFile::encodeName(workingDirectory);
  QTxProcess process(outputLines, errorLines);
  return process.run(arguments, wait, workingDirectory.isNull() ? nullptr : directory.constData(), wait, wait);
}

QStringList splitCommandLine(const QString &text)
{
  QStringList words;
  QString current;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i)
  {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
    {
      current += QLatin1Char('"');
      ++i;
    }
    else if (c == QLatin1Char('"'))
      quoted = !quoted;
    else if (!quoted && c == QLatin1Char(' '))
    {
      if (!current.isEmpty())
        words.append(current);
      current.clear();
    }
    else
      current += c;
  }
  if (!current.isEmpty())
    words.append(current);
  return words;
}

bool showInFileManager(const Path &path)
{
  const QString target = path.isDir() ? path.toString() : path.dirPath(true);
  return runProcess(QStringList() << QStringLiteral("xdg-open") << target, false) != -1;
}
