// ZephConnectBootloader: the bootloader query of the oldest ZephConnect
// model and its firmware update: restart the one attached adapter into its
// bootloader, wait for it, program and verify the application zone with
// 64-byte command packets, reporting each phase through `progress`.
#ifndef MORVALEN_ZEPHCONNECTBOOTLOADER_H
#define MORVALEN_ZEPHCONNECTBOOTLOADER_H

#include <QObject>
#include <cstdint>
#include <functional>

#include "UsbDeviceSelection.h"

class HDataLink;
class UsbZephConnectDataLink;
class ZephConnectFirmwareFile;

class ZephConnectBootloader : public QObject
{
  Q_OBJECT
public:
  enum { vendorId = 0xE7A1, applicationProductId = 2, bootloaderProductId = 255 };

  // Sends the query, stores the four values; answers the last.
  int query(HDataLink *link, uint16_t values[4]);
  void beginProgramming(HDataLink *link);
  void program(HDataLink *link, int address, int count, const uint8_t *data);
  void endProgramming(HDataLink *link);
  void startBootloader(HDataLink *link);
  bool verify(HDataLink *link, int address, int count, const uint8_t *data);
  bool verifyErased(HDataLink *link, int address, int count);
  UsbDeviceInfoList listAdapters();
  UsbZephConnectDataLink *openBootloader();
  void update(ZephConnectFirmwareFile &file, bool keepSerialNumber);

  // The wait between attempts to reach the bootloader (sleepMilliseconds
  // unless a test installs another).
  std::function<void(int)> wait;

signals:
  void progress(int step, int steps, const char *taskdesk, const char *units);

private:
  void send(HDataLink *link, const uint8_t packet[64]);
};

#endif
