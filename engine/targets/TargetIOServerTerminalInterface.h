#pragma once

#include <QByteArray>
#include <QString>

// The console of a program running on the target, as the debug I/O server
// sees it: output is shown, typed input is kept as lines.
class TargetIOServerTerminalInterface
{
public:
  virtual ~TargetIOServerTerminalInterface();
  virtual void writeText(const QString &text) = 0;
  // The oldest complete input line without its newline; a null text when no
  // line is complete (an empty complete line is the empty, non-null text).
  virtual QString readLine() = 0;
  virtual int lineAvailable() = 0;
  // The next input character; a newline ends each complete line; 0 when
  // nothing can be read.
  virtual unsigned short readChar() = 0;
  // True when a complete line exists or the line being typed is not empty.
  virtual bool charAvailable() = 0;
  // True when no more input will come than what is there: the input has
  // ended, or the end of input was typed at the start of a line.
  virtual bool inputEnded() { return false; }
  // A read has answered the end of input: a typed end of input is used up,
  // and later reads wait for input again.
  virtual void takeInputEnd() {}
  // True when a read gives one line at most, as a terminal's does; false
  // for input from a pipe or a file, where a read takes every complete line
  // there is, up to the size asked.
  virtual bool readsByLine() { return true; }

  // Input as bytes, whatever their encoding: what the program reads must
  // be what came, byte for byte.  A console that holds bytes gives them
  // unchanged; one that holds text gives it as UTF-8.
  // The oldest complete input line without its newline into line; false,
  // and line untouched, when no line is complete.
  virtual bool readLineBytes(QByteArray &line);
  // The bytes of the next input character (a newline ends each complete
  // line); empty when nothing can be read.
  virtual QByteArray readCharBytes();

  // Output as bytes, whatever their encoding: a console that carries bytes
  // (a program's standard output) takes them as they are and answers true;
  // a console of text answers false and is given what is valid UTF-8 of
  // them as text through writeText.
  virtual bool writeBytes(const QByteArray &bytes);
};
