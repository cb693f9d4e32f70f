#pragma once

// The host side of a target program's console, files, clock and arguments.
// The program's run-time library stops at a trap with a request code and the
// address of a parameter block; the debugger hands both here, the request is
// carried out on the host and the reply is written back over the block.

#include "FormattedIO.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class TargetIOServerHelperFunctions;
class TargetIOServerTerminalInterface;
class TargetMemoryInterface;

class TargetIOServer
{
public:
  enum
  {
    FileSlots = 200,
    FirstFileSlot = 3,
    TextLimit = 1024,
    // The most bytes one request moves between target and host.
    TransferLimit = 16 * 1024 * 1024
  };

  TargetIOServer(TargetIOServerHelperFunctions *host, TargetIOServerTerminalInterface *terminal);
  ~TargetIOServer();

  // Closes the files the program left open and replaces its arguments.
  void reset(const QStringList &arguments);
  // One request; code without the alignment flag.  The program's wchar_t
  // is wideCharacterSize bytes (2 or 4), as wide texts and characters are
  // read and stored.  Memory failures throw.
  void serveRequest(TargetIOServerHelperFunctions *host, TargetMemoryInterface *primary,
                    TargetMemoryInterface *alternate, int code, unsigned block, bool align64,
                    int wideCharacterSize = 4);

  int lastError() const { return errorNumber; }
  // The host file behind a handle, null when the handle is not a host file.
  FILE *file(int handle) const;

private:
  class Values;
  friend class Values;

  // Argument reading from the argument area.
  int64_t argInt();
  int32_t argLong();
  int64_t argLongLong();
  double argDouble();
  uint64_t argPointer();
  std::optional<std::string> argText(TargetMemoryInterface *memory = nullptr);
  // The text at an address, at most `most` bytes of it.
  std::optional<std::string> textAt(uint64_t address, TargetMemoryInterface *memory = nullptr,
                                    unsigned most = TextLimit);
  void alignFor8();

  void reply(int64_t value);
  void writeTerminalBytes(const std::string &bytes);
  void writeTerminal(const QString &text);
  int openSlot(FILE *f);
  bool badHandle(int handle);
  // A bad handle replies -1; true then.
  bool rejectHandle(int handle);
  // The next byte of terminal input for the single-character reads; the
  // rest of a multi-byte character waits for the next read.
  int terminalByte();
  // Serves a read of the terminal: what it holds, up to one line.
  void readTerminalItems(unsigned buffer, unsigned size, unsigned total);
  void storeLine(unsigned address, const QByteArray &line, int limit, bool terminate);
  // Console input goes to the program as the terminal's bytes (typed text
  // as UTF-8, the form its output is read in).  The next line of terminal input without its newline, after what
  // earlier reads left unread; without one the reply is -2, or -1 at the
  // end of input.
  std::optional<QByteArray> terminalLine();
  // What is left of the line being typed once the input has ended (a last
  // line without its newline), moved to the unread input.
  void takeUnendedLine();
  // True when a read has nothing to give and never will (the end is then
  // used up).  The terminal is asked once whether its input has ended, and
  // inputEnded says what it answered: a key typed while the request is
  // served (an end of input arriving between two questions) must not give
  // one read two different answers.
  bool atEndOfInput(bool *inputEnded = nullptr);

  void formattedOutput(int handle, const std::optional<std::string> &format);
  void formattedInput(int handle, const std::optional<std::string> &format);
  void serve(int code);

  TargetIOServerHelperFunctions *helpers;
  TargetIOServerTerminalInterface *terminal;
  FILE *files[FileSlots] = {};
  int errorNumber = 0;
  QStringList arguments;
  unsigned utf8CodePoint = 0;
  int utf8Remaining = 0;
  std::string pendingInput;

  char outputBuffer[TextLimit] = {};
  FILE *currentFile = nullptr;

  // Per request.
  TargetMemoryInterface *memory = nullptr;
  TargetMemoryInterface *alternateMemory = nullptr;
  unsigned blockAddress = 0;
  uint64_t argumentPointer = 0;
  bool alignment = false;
  bool floatValues = false;
  int wideBytes = 4;
  std::unique_ptr<Values> values;
};

// The one server of a program, as the debugger and the host programs use it.
void initTargetIOServer(TargetIOServerHelperFunctions *host, TargetIOServerTerminalInterface *terminal);
void resetTargetIOServer(const QStringList &arguments);
void serveTargetIORequest(TargetIOServerHelperFunctions *host, TargetMemoryInterface *primary,
                          TargetMemoryInterface *alternate, int code, unsigned block, bool align64,
                          int wideCharacterSize = 4);
// The server set up by initTargetIOServer, null before.
TargetIOServer *targetIOServer();
