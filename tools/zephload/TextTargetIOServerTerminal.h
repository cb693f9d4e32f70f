#pragma once

#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalInterface.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// The console of a program that zephload serves or debugs: the program's
// output goes to standard output, its input comes from standard input,
// which also carries the prompt and the commands typed.  On a terminal,
// input is read without echo or line editing by the terminal itself; the
// console edits the line (cursor keys, backspace, history) and restores
// the terminal's mode on every way out of the program.
class TextTargetIOServerTerminal : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
  explicit TextTargetIOServerTerminal(const QStringList &programArguments);
  ~TextTargetIOServerTerminal() override;

  TextTargetIOServerTerminal(const TextTargetIOServerTerminal &) = delete;
  TextTargetIOServerTerminal &operator=(const TextTargetIOServerTerminal &) = delete;

  // Terminal side.
  void writeText(const QString &text) override { write(text); }
  // Standard output carries the program's bytes as they are.
  bool writeBytes(const QByteArray &bytes) override;
  // The console holds its input as the bytes that came: a line as text is
  // read as UTF-8, a character is one byte.
  QString readLine() override;
  bool readLineBytes(QByteArray &line) override;
  int lineAvailable() override { return completeLineCount(); }
  unsigned short readChar() override;
  QByteArray readCharBytes() override;
  bool charAvailable() override { return hasInput(); }
  bool inputEnded() override;
  void takeInputEnd() override;
  bool readsByLine() override { return interactive; }

  // Host side: the program's exit status ends the console phase.
  void reportError(const QString &, bool) override {}
  void programExited() override { stoppedWithoutExit = true; }
  void inputWanted() override { inputRequested = true; }
  void outputWritten() override {}
  void breakRequested(int value) override { setExitCode(value); }
  void loadSymbols(const QString &, unsigned, const QString &) override {}
  void unloadSymbols(const QString &) override {}

  // The program's output.  On a terminal it shows at once; into a pipe or
  // a file it is written in blocks, at most outputDelayMilliseconds after
  // it was produced as long as the console is polled (flushOutput).
  void write(const QString &text);
  void write(const QByteArray &bytes);
  enum { outputDelayMilliseconds = 10 };
  // Writes what the program's output left buffered: all of it, or with
  // onlyWhenDue only once outputDelayMilliseconds have passed since the
  // last write out.
  void flushOutput(bool onlyWhenDue = false);
  int completeLineCount() const { return int(inputLines.size()) - 1; }
  bool hasInput() const { return inputLines.size() > 1 || !inputLines.first().isEmpty(); }
  void setExitCode(int code);
  int exitCode() const { return exitStatus; }
  bool hasEnded() const { return ended; }
  void end() { ended = true; }
  // The program stopped through the debug I/O server without reporting an
  // exit status.
  bool programStoppedWithoutExit() const { return stoppedWithoutExit; }

  void setPrompt(const QString &text);
  void printLines(const QStringList &lines);
  void replaceLine(const QString &text);
  void handleKey(unsigned char byte);
  // Reads what is typed, without waiting.  Input that is no terminal is
  // read only once the program has asked for input, or when its lines are
  // commands, so that a program that reads nothing leaves it to whatever
  // reads it next.
  void pumpInput();
  void setReadsCommands(bool commands) { readsCommands = commands; }
  // Standard input that is no terminal has ended.
  bool standardInputEnded() const { return inputClosed; }

  bool isInteractive() const { return interactive; }
  const QStringList &historyLines() const { return history; }

  // The terminal mode as the program found it, set again (also from
  // signal handlers and at exit).
  static void restoreTerminalMode();

private:
  void put(const QByteArray &bytes);
  void readPipedInput();
  // Takes the oldest complete line; false when there is none.
  bool takeLine(QByteArray &line);
  QByteArray &editedLine() { return inputLines.last(); }

  int exitStatus = 0;
  bool ended = false;
  bool stoppedWithoutExit = false;
  QList<QByteArray> inputLines{QByteArray()};
  // Piped input: bytes of a line not yet ended, the end of the input, an
  // end of input typed at the start of a line (Ctrl-D), a program waiting.
  QByteArray pipedLine;
  bool inputClosed = false;
  int typedEnds = 0;
  bool inputRequested = false;
  bool readsCommands = false;
  bool interactive = false;
  bool outputIsTerminal = false;
  bool outputPending = false;
  QElapsedTimer outputClock; // since the last write out
  int historyIndex = -1;
  int cursor = 0;
  QStringList history;
  QString prompt;
  // Escape handling: after 0, 27 or 224 the next byte is a key code; after
  // ESC '[' (a Linux terminal's cursor keys) the final byte names the key.
  enum { plain, escape, sequence } keyState = plain;
};
