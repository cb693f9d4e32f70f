// The data links of adapters built on FTDI USB chips, driven with FTDI's
// vendor requests: the interface (a data link plus bit mode and serial
// number), the chip-independent logic (channels, receive buffering with
// the two modem-status bytes of every packet removed, purge, latency,
// the configuration EEPROM) and the transfers over the USB backend.
#ifndef MORVALEN_FTD2XXDATALINK_H
#define MORVALEN_FTD2XXDATALINK_H

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "HDataLink.h"
#include "UsbDeviceSelection.h"

class UsbDeviceHandle;

class Ftd2xxDataLinkInterface : public HDataLink
{
public:
  virtual void setBitMode(int mask, int mode) = 0;
  virtual QString serialNumber() = 0;
};

class Ftd2xxDataLink : public Ftd2xxDataLinkInterface
{
public:
  explicit Ftd2xxDataLink(int channel);

  int read(void *buffer, int n) override;
  void flush() override; // purge RX and TX, empty the receive buffer
  void setBitMode(int mask, int mode) override;
  QString serialNumber() override { return serialNumberText; }
  void setLatencyTimer(int ms);
  bool eraseEEPROM();
  bool writeEEPROM(uint16_t vendorId, uint16_t productId, uint8_t maxPower, const QByteArray &serialNumber,
                   const QByteArray &manufacturer, const QByteArray &product);

  virtual int readRaw(void *buffer, int n) = 0;
  virtual bool controlRequest(int request, int value, int index) = 0;
  // A vendor request that reads n bytes (request type 0xC0); the count read.
  virtual int controlReadRequest(int request, int value, int index, void *buffer, int n) = 0;
  // The 16-bit EEPROM word of that number (request 0x90); -1 on failure.
  int readEEPROMWord(int number);

  // The 128-byte EEPROM image; throws "EEPROM strings too long".
  static QByteArray eepromImage(uint16_t vendorId, uint16_t productId, uint8_t maxPower, const QByteArray &serialNumber,
                                const QByteArray &manufacturer, const QByteArray &product);
  static uint16_t eepromChecksum(const unsigned char *image);

  int chipType = 0;
  int packetSize = 64;
  int interfaceNumber = 0, requestIndex = 1, outEndpoint = 0x02, inEndpoint = 0x81;

protected:
  void setChip(uint16_t bcdDevice, bool hasSerialIndex);
  void request(int request, int value, const char *failure);
  QString serialNumberText;

private:
  unsigned char receive[4096];
  int unread = 0, position = 0;
};

class LibusbFtd2xxDataLink : public Ftd2xxDataLink
{
public:
  LibusbFtd2xxDataLink(const UsbDeviceInfo &device, int channel);
  ~LibusbFtd2xxDataLink() override;

  int write(const void *buffer, int n) override;
  int readRaw(void *buffer, int n) override;
  bool controlRequest(int request, int value, int index) override;
  int controlReadRequest(int request, int value, int index, void *buffer, int n) override;

private:
  std::unique_ptr<UsbDeviceHandle> handle;
};

#endif
