#pragma once

#include "TargetIOServerTerminalInterface.h"

#include <QString>
#include <QStringList>

// The input side of the debug terminal without its widget: the lines typed
// so far (every entry but the last is complete, the last is being typed) and
// the text the display shows, output first and the echo of unread input at
// the end.
class TargetIOServerTerminalModel : public TargetIOServerTerminalInterface
{
public:
  // Key codes of the widget toolkit.
  enum Key
  {
    KeyBackspace = 0x1003,
    KeyReturn = 0x1004,
    KeyEnter = 0x1005,
    KeyShift = 0x1020,
    KeyScrollLock = 0x1026
  };

  TargetIOServerTerminalModel();
  ~TargetIOServerTerminalModel() override;

  // One key press: key code and the text it produces.
  void keyPressed(int key, const QString &text);
  // Typed or pasted text: each "\n" completes the line being typed.
  void addText(const QString &text);
  // Empties the input to one empty line and clears the display.
  void clear();

  const QStringList &inputLines() const { return lines; }
  // The output shown, then the echo of the input not yet read.
  QString displayText() const;

  void writeText(const QString &text) override;
  QString readLine() override;
  int lineAvailable() override;
  unsigned short readChar() override;
  bool charAvailable() override;

private:
  QStringList lines;
  QString output;
};
