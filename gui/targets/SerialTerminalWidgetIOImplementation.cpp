#include "SerialTerminalWidgetIOImplementation.h"

#include "HException.h"
#include "HSerialLink.h"

#include <QElapsedTimer>

#include <poll.h>

SerialTerminalWidgetIOImplementation::SerialTerminalWidgetIOImplementation() = default;
SerialTerminalWidgetIOImplementation::~SerialTerminalWidgetIOImplementation() = default;

bool SerialTerminalWidgetIOImplementation::openPort()
{
  link_.reset(new HSerialLink(port.toLocal8Bit().constData(), baudRate, dataBits, parity, stopBits != 0,
                              flowControl));
  link_->setTimeouts(0, 100);
  link_->setDTR(dtr);
  return true;
}

bool SerialTerminalWidgetIOImplementation::closePort()
{
  link_.reset();
  return true;
}

int SerialTerminalWidgetIOImplementation::readByte()
{
  if (!link_)
    return -1;
  unsigned char byte = 0;
  return link_->read(&byte, 1) == 1 ? int(byte) : -1;
}

int SerialTerminalWidgetIOImplementation::writeByte(int byte)
{
  if (!link_)
    return -1;
  const unsigned char b = static_cast<unsigned char>(byte);
  try {
    return link_->write(&b, 1) == 1 ? byte : -1;
  } catch (const HException &) {
    return -1;
  }
}

void SerialTerminalWidgetIOImplementation::sendBytes(const QByteArray &bytes, const QString &what)
{
  if (!link_)
    throw HException(QStringLiteral("cannot send ") + what + QStringLiteral(": the port is not connected"));
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    QElapsedTimer stalled;
    stalled.start();
    while (writeByte(static_cast<unsigned char>(bytes[i])) < 0) {
      if (!link_ || stalled.elapsed() >= stallLimitMs)
        throw HException(QStringLiteral("cannot send %1: the port took %2 of %3 bytes and then nothing for %4 s")
                             .arg(what)
                             .arg(i)
                             .arg(bytes.size())
                             .arg(stallLimitMs / 1000.0));
      if (stallHandler_)
        stallHandler_();
      // Wait until the port can take more (or its write time-out passes).
      struct pollfd ready = {link_->fileDescriptor(), POLLOUT, 0};
      ::poll(&ready, 1, 100);
    }
  }
}

bool SerialTerminalWidgetIOImplementation::open(const QString &)
{
  return openPort();
}

void SerialTerminalWidgetIOImplementation::close()
{
  closePort();
}

int SerialTerminalWidgetIOImplementation::read()
{
  return readByte();
}

int SerialTerminalWidgetIOImplementation::write(int character)
{
  return writeByte(character);
}
