// forthrun: interprets Forth text. With files, each is interpreted in turn
// and its output written to standard output, errors to standard error.
// With -e, the text is interpreted line by line the same way. Without
// either, standard input is read line by line as the console reads it, and
// each line's answer (its output, errors and " OK") is written as one line.
#include "ForthInterpreter.h"
#include "PelliskConsole.h"
#include "PelliskMessageInterface.h"
#include "Source.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {
class StreamMessages : public PelliskMessageInterface
{
public:
  void printOutput(const QString &text) override
  {
    QByteArray b = text.toLatin1();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  }
  void printError(const QString &text) override
  {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", text.toLatin1().constData());
    errors++;
  }
  void printMessage(const MessageLocation &location, const QString &text) override
  {
    std::fflush(stdout);
    QString where = location.fileName.isEmpty() ? QString() : QStringLiteral("%1:%2: ").arg(location.fileName).arg(location.line);
    std::fprintf(stderr, "%s%s\n", where.toLatin1().constData(), text.toLatin1().constData());
  }
  int errors = 0;
};

void usage()
{
  std::fprintf(stderr, "usage: forthrun [-steps N] [-e text | file...]\n");
}
} // namespace

int main(int argc, char **argv)
{
  QStringList files;
  QString text;
  bool haveText = false;
  qint64 steps = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
      text = QString::fromLocal8Bit(argv[++i]);
      haveText = true;
    } else if (std::strcmp(argv[i], "-steps") == 0 && i + 1 < argc) {
      steps = std::atoll(argv[++i]);
    } else if (argv[i][0] == '-') {
      usage();
      return 2;
    } else {
      files.append(QString::fromLocal8Bit(argv[i]));
    }
  }

  if (!haveText && files.isEmpty()) {
    PelliskConsole console;
    console.interpreter().stepLimit = steps;
    int errors = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      QString answer = console.process(QString::fromLatin1(line.data(), int(line.size())));
      if (!console.lastError().isEmpty())
        errors++;
      std::fputs(answer.toLatin1().constData(), stdout);
      std::fputc('\n', stdout);
    }
    return errors ? 1 : 0;
  }

  StreamMessages messages;
  ForthInterpreter forth;
  forth.messages = &messages;
  forth.registerWords();
  forth.stepLimit = steps;
  if (haveText) {
    for (const QString &line : text.split(QLatin1Char('\n'))) {
      StringSource source(line.toLatin1());
      forth.source = &source;
      forth.interpret();
      forth.source = nullptr;
    }
  }
  for (const QString &file : files) {
    ForthInterpreter::FileResult r = forth.openFile(file, "r");
    if (r.ior != 0) {
      std::fprintf(stderr, "error: can't open file %s: %s\n", file.toLocal8Bit().constData(), std::strerror(r.ior));
      return 1;
    }
    try {
      forth.includeFile(r.id);
    } catch (const ForthException &e) {
      messages.printError(e.errorText());
    }
  }
  std::fflush(stdout);
  return messages.errors ? 1 : 0;
}
