#pragma once
// The terminal widget's byte source over a serial port: the port's path and
// line settings, and the open serial link.  Reads wait 0 ms, writes 100 ms.

#include "TerminalWidget.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class HSerialLink;

class SerialTerminalWidgetIOImplementation : public TerminalWidgetIOInterface
{
public:
  SerialTerminalWidgetIOImplementation();
  ~SerialTerminalWidgetIOImplementation() override;

  QString port;
  int baudRate = 9600;
  int dataBits = 8;
  int parity = 0;      // 0 none, 1 even, 2 odd
  int stopBits = 0;    // 0 "1", 1 "1.5", 2 "2"
  int flowControl = 0; // 0 none, 1 Xon/Xoff, 2 hardware
  bool dtr = true;

  // Throws HException when the port cannot be opened.
  bool openPort();
  bool closePort();
  bool isPortOpen() const { return link_ != nullptr; }
  int readByte();
  int writeByte(int byte);

  // Sends every byte in order.  A byte the port does not take within its
  // write time-out is tried again while the port takes nothing for up to
  // stallLimitMs; then HException names the byte's place in what (nothing is
  // dropped unseen).
  void sendBytes(const QByteArray &bytes, const QString &what);
  int stallLimitMs = 10000;
  // Called each time a write timed out, before it is tried again.
  void setStallHandler(std::function<void()> handler) { stallHandler_ = std::move(handler); }

  // TerminalWidgetIOInterface.
  bool open(const QString &argument) override;
  void close() override;
  int read() override;
  int write(int character) override;

private:
  std::unique_ptr<HSerialLink> link_;
  std::function<void()> stallHandler_;
};
