#pragma once

// Memory-mapped peripherals of a simulated target played by a JavaScript
// file: the machine's reset, interrupt polls, loads and stores become calls
// of the file's functions in a script context of the simulator's own.

#include "BuiltinScript.h"

#include <QString>

#include <memory>
#include <optional>

class ESContext;
class ESObject;
class PropertyClass;
class TargetInterface;

class PeripheralSimulator : public BuiltinScript
{
public:
  // The result of an event that gave no number.
  static constexpr unsigned noValue = 0xCD;

  PeripheralSimulator(TargetInterface *owner, const QString &defaultFileName);
  ~PeripheralSimulator() override;

  bool isActive() const { return context != nullptr; }
  int interruptPollInterval();

  // Loads the peripheral file (when enabled) and calls its connect function
  // with the text as a string argument.
  void start(const QString &text);
  void stop();

  void reset();
  // The pending interrupt's number, -1 when none is outstanding.
  int pollForInterrupts(unsigned cycles);
  unsigned loadPeripheral(unsigned address, unsigned size, bool debug);
  void storePeripheral(unsigned address, unsigned size, unsigned value);
  // Runs one event text; its number as an unsigned 32-bit value, noValue
  // when it gave none or no file is active.
  unsigned evaluateScript(const QString &text);

  PropertyClass *peripheralFileProperty() const { return fileClass; }
  PropertyClass *enableProperty() const { return enableClass; }
  PropertyClass *pollIntervalProperty() const { return pollClass; }

  // The text as a double-quoted script string literal.
  static QString stringLiteral(const QString &text);

private:
  // The event's numeric result; empty for undefined or no context.
  std::optional<double> evaluateNumber(const QString &text);

  std::unique_ptr<ESContext> context;
  ESObject *ownerObject = nullptr;
  TargetInterface *owner;
  PropertyClass *fileClass;
  PropertyClass *enableClass;
  PropertyClass *pollClass;
};
