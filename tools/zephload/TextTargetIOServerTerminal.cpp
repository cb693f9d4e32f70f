#include "TextTargetIOServerTerminal.h"

#include "TargetIOServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The mode standard input had before the console changed it.  Kept
// process-wide so that exit, signals and a failed program restore it.
struct termios savedMode;
volatile sig_atomic_t modeSaved = 0;

// The signals after which the console's mode is set back, and what the
// program had installed for them before.
const int restoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction previousActions[sizeof restoringSignals / sizeof restoringSignals[0]];

bool isFault(int signal)
{
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

void restoreOnSignal(int signal, siginfo_t *info, void *)
{
  TextTargetIOServerTerminal::restoreTerminalMode();
  // Then what the signal did before: the program's own handler or the
  // default action, once this handler returns (the signal is blocked now).
  for (size_t i = 0; i < sizeof restoringSignals / sizeof restoringSignals[0]; ++i)
    if (restoringSignals[i] == signal) {
      sigaction(signal, &previousActions[i], nullptr);
      break;
    }
  // A fault of the program returns to its instruction and faults again; a
  // signal that was sent is raised anew.
  if (!isFault(signal) || !info || info->si_code <= 0)
    std::raise(signal);
}

void restoreAtExit()
{
  TextTargetIOServerTerminal::restoreTerminalMode();
}

std::terminate_handler previousTerminate = nullptr;

void restoreOnTerminate()
{
  TextTargetIOServerTerminal::restoreTerminalMode();
  if (previousTerminate)
    previousTerminate();
  std::abort();
}

void installRestorers()
{
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  std::atexit(restoreAtExit);
  previousTerminate = std::set_terminate(restoreOnTerminate);
  for (size_t i = 0; i < sizeof restoringSignals / sizeof restoringSignals[0]; ++i) {
    const int signal = restoringSignals[i];
    struct sigaction action = {};
    sigaction(signal, nullptr, &previousActions[i]);
    // A signal the program ignores stays ignored.
    if (previousActions[i].sa_handler == SIG_IGN)
      continue;
    action.sa_sigaction = restoreOnSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

} // namespace

void TextTargetIOServerTerminal::restoreTerminalMode()
{
  if (modeSaved)
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

TextTargetIOServerTerminal::TextTargetIOServerTerminal(const QStringList &programArguments)
{
  initTargetIOServer(this, this);
  resetTargetIOServer(programArguments);
  interactive = isatty(STDIN_FILENO) == 1;
  outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  outputClock.start();
  if (interactive) {
    struct termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
      if (!modeSaved) {
        savedMode = mode;
        modeSaved = 1;
        installRestorers();
      }
      mode.c_lflag &= tcflag_t(~(ECHO | ICANON));
      mode.c_cc[VMIN] = 0;
      mode.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    } else {
      interactive = false;
    }
  }
}

TextTargetIOServerTerminal::~TextTargetIOServerTerminal()
{
  flushOutput();
  if (interactive)
    restoreTerminalMode();
}

void TextTargetIOServerTerminal::put(const QByteArray &bytes)
{
  fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void TextTargetIOServerTerminal::write(const QString &text)
{
  write(text.toLocal8Bit());
}

bool TextTargetIOServerTerminal::writeBytes(const QByteArray &bytes)
{
  write(bytes);
  return true;
}

void TextTargetIOServerTerminal::write(const QByteArray &bytes)
{
  put(bytes);
  // A program that writes line by line through its debug I/O would
  // otherwise cost a system call (and a wake-up of the reader) per line.
  outputPending = true;
  flushOutput(!outputIsTerminal && !interactive);
}

void TextTargetIOServerTerminal::flushOutput(bool onlyWhenDue)
{
  if (!outputPending || (onlyWhenDue && outputClock.elapsed() < outputDelayMilliseconds))
    return;
  fflush(stdout);
  outputPending = false;
  outputClock.start();
}

void TextTargetIOServerTerminal::setExitCode(int code)
{
  exitStatus = code;
  ended = true;
}

void TextTargetIOServerTerminal::setPrompt(const QString &text)
{
  if (!interactive)
    return;
  prompt = text;
  write(prompt);
}

void TextTargetIOServerTerminal::printLines(const QStringList &lines)
{
  QByteArray out;
  for (int i = 0; i < prompt.size(); ++i)
    out += "\b \b";
  for (const QString &line : lines)
    if (!line.isEmpty())
      out += line.toLocal8Bit() + '\n';
  put(out);
  fflush(stdout);
  if (!prompt.isEmpty())
    write(prompt);
}

void TextTargetIOServerTerminal::replaceLine(const QString &text)
{
  QByteArray out;
  for (int i = 0; i < editedLine().size(); ++i)
    out += "\b \b";
  editedLine() = text.toUtf8();
  cursor = int(editedLine().size());
  out += editedLine();
  put(out);
  fflush(stdout);
}

void TextTargetIOServerTerminal::handleKey(unsigned char byte)
{
  int code = -1;
  if (keyState == escape) {
    keyState = plain;
    // ESC [ (and ESC O, the same keys in a terminal's application mode)
    // introduce a Linux terminal's cursor keys.
    if (byte == '[' || byte == 'O') {
      keyState = sequence;
      return;
    }
    code = byte;
  } else if (keyState == sequence) {
    // Parameters and intermediates, then one final byte.
    if (byte >= 0x40 && byte <= 0x7E) {
      keyState = plain;
      switch (byte) {
      case 'A': code = 72; break;
      case 'B': code = 80; break;
      case 'C': code = 77; break;
      case 'D': code = 75; break;
      default: return;
      }
    } else {
      return;
    }
  }
  QByteArray &line = editedLine();
  if (code >= 0) {
    switch (code) {
    case 72:
      if (historyIndex > 0) {
        --historyIndex;
        replaceLine(history.at(historyIndex));
      }
      break;
    case 80:
      if (historyIndex < int(history.size()) - 1) {
        ++historyIndex;
        replaceLine(history.at(historyIndex));
      } else if (historyIndex == int(history.size()) - 1) {
        replaceLine(QString());
        historyIndex = int(history.size());
      }
      break;
    case 75:
      if (cursor > 0) {
        --cursor;
        put("\b");
        fflush(stdout);
      }
      break;
    case 77:
      if (cursor < line.size()) {
        put(QByteArray(1, line.at(cursor)));
        fflush(stdout);
        ++cursor;
      }
      break;
    default:
      break;
    }
    return;
  }
  if (byte == 0 || byte == 27 || byte == 224) {
    keyState = escape;
    return;
  }
  // Ctrl-D at the start of a line is the end of input, as on a terminal.
  if (byte == 4) {
    if (line.isEmpty())
      ++typedEnds;
    return;
  }
  if (byte == 8 || byte == 127) {
    if (cursor <= 0)
      return;
    const int oldLength = int(line.size());
    line.remove(cursor - 1, 1);
    --cursor;
    QByteArray out = "\b";
    // Blank the old rest, back to the cursor, then the new rest.
    for (int i = cursor; i < oldLength; ++i)
      out += ' ';
    for (int i = cursor; i < oldLength; ++i)
      out += '\b';
    const QByteArray rest = line.mid(cursor);
    out += rest;
    for (int i = 0; i < rest.size(); ++i)
      out += '\b';
    put(out);
    fflush(stdout);
    return;
  }
  if (byte == 10 || byte == 13) {
    inputLines.append(QByteArray());
    cursor = 0;
    if (interactive) {
      put("\n");
      write(prompt);
    }
    return;
  }
  if (byte >= 32 && byte <= 126) {
    line.insert(cursor, char(byte));
    if (interactive) {
      const QByteArray rest = line.mid(cursor);
      QByteArray out = rest;
      for (int i = 1; i < rest.size(); ++i)
        out += '\b';
      put(out);
      fflush(stdout);
    }
    ++cursor;
  }
}

void TextTargetIOServerTerminal::pumpInput()
{
  if (!interactive) {
    if (readsCommands || inputRequested)
      readPipedInput();
    return;
  }
  unsigned char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) == 1)
    handleKey(byte);
}

void TextTargetIOServerTerminal::readPipedInput()
{
  if (inputClosed)
    return;
  // What is there now, without waiting for more.
  for (int blocks = 0; blocks < 16; ++blocks) {
    struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0)
      return;
    char bytes[4096];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      // The end of the input (or an input that cannot be read): a last
      // line without a newline is the line being typed, left to be read.
      inputClosed = true;
      editedLine() = std::move(pipedLine);
      pipedLine = QByteArray();
      return;
    }
    inputRequested = false;
    ssize_t start = 0;
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[i] != '\n')
        continue;
      if (pipedLine.isEmpty()) {
        editedLine() = QByteArray(bytes + start, i - start);
      } else {
        pipedLine.append(bytes + start, i - start);
        editedLine() = std::move(pipedLine);
        pipedLine = QByteArray();
      }
      start = i + 1;
      inputLines.append(QByteArray());
    }
    pipedLine.append(bytes + start, got - start);
  }
}

bool TextTargetIOServerTerminal::inputEnded()
{
  pumpInput();
  return interactive ? typedEnds > 0 && completeLineCount() <= 0 && editedLine().isEmpty() : inputClosed;
}

void TextTargetIOServerTerminal::takeInputEnd()
{
  if (typedEnds > 0)
    --typedEnds;
}

bool TextTargetIOServerTerminal::takeLine(QByteArray &line)
{
  flushOutput();
  pumpInput();
  if (completeLineCount() <= 0)
    return false;
  line = inputLines.takeFirst();
  // The history is the typed lines' (piped input is never edited).
  if (interactive && !line.isEmpty()) {
    const QString text = QString::fromUtf8(line);
    if (history.isEmpty() || history.last() != text)
      history.append(text);
  }
  historyIndex = int(history.size());
  return true;
}

QString TextTargetIOServerTerminal::readLine()
{
  QByteArray line;
  if (!takeLine(line))
    return QString();
  // A complete line read is not null, even when empty.
  const QString text = QString::fromUtf8(line);
  return text.isNull() ? QString("") : text;
}

bool TextTargetIOServerTerminal::readLineBytes(QByteArray &line)
{
  return takeLine(line);
}

QByteArray TextTargetIOServerTerminal::readCharBytes()
{
  flushOutput();
  pumpInput();
  QByteArray &first = inputLines.first();
  if (!first.isEmpty()) {
    const QByteArray c = first.left(1);
    first.remove(0, 1);
    if (inputLines.size() == 1 && cursor > 0)
      --cursor;
    return c;
  }
  if (inputLines.size() > 1) {
    inputLines.removeFirst();
    return QByteArrayLiteral("\n");
  }
  return QByteArray();
}

unsigned short TextTargetIOServerTerminal::readChar()
{
  const QByteArray c = readCharBytes();
  return c.isEmpty() ? 0 : (unsigned short)(uint8_t(c.at(0)));
}
