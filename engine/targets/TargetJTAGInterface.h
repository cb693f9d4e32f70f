#pragma once

#include <QString>

class ESClass;
class ESContext;
class ESObject;
class ESValue;

// Raw JTAG scan-chain access for target interfaces that drive a chain: pad
// bits for the devices before and after the target, a scan buffer that scans
// pass in and out of, instruction- and data-register scans and the four
// signals.  Adapter interfaces supply the bodies; chain measurement and the
// IDCODE device table are services of this class.
class TargetJTAGInterface
{
public:
  // Device kinds of the device table.
  enum DeviceType
  {
    AVR = 0,
    AVRX = 1,
    ARM7 = 2,
    ARM9 = 3,
    ARM10 = 4,
    ARM11 = 5,
    ADIv5 = 6,
    XSCALE = 7,
    XSCALE2 = 8,
    Feroceon = 9,
    OtherDevice = 10
  };

  TargetJTAGInterface();
  virtual ~TargetJTAGInterface();

  virtual bool hasJTAG();
  virtual void resetTAP();
  virtual void selectDevice(int irPre, int irPost, int drPre, int drPost) = 0;
  virtual int maxScanLength(bool instructionRegister);
  virtual void packScanChain(unsigned data, int lsb, int msb) = 0;
  virtual unsigned unpackScanChain(int lsb, int msb) = 0;
  virtual void fillScanChain(bool value, int lsb, int msb) = 0;
  virtual void scanIR(int length, int count) = 0;
  virtual void scanDR(int length, int count) = 0;
  virtual void setTMS(bool on) = 0;
  virtual void setTDI(bool on) = 0;
  virtual int getTDO() = 0;
  virtual void clockTCK() = 0;
  virtual void cycleTCK(unsigned n);
  virtual void resetToTestLogicReset();
  virtual void goToRunTestIdle();
  virtual void beginScanSession();
  virtual void endScanSession();
  // The kind of the selected device.
  virtual int selectedDeviceType() = 0;

  // The number of bits between TDI and TDO: the chain's total instruction
  // register length, or with every device in bypass the number of devices.
  static int measureScanChain(TargetJTAGInterface &jtag, bool instructionRegister);
  // Looks the IDCODE up in the installed device table.  The manufacturer is
  // the JEDEC name, else its code as "0x%03x"; type 10 and IR length -1 when
  // no device matches.
  static bool lookupDevice(unsigned idcode, int &type, QString &deviceName, QString &manufacturer, int &irLength);
  static bool lookupDevice(const QString &tablePath, unsigned idcode, int &type, QString &deviceName,
                           QString &manufacturer, int &irLength);
  static bool checkDeviceType(unsigned idcode, const char *expectedType, QString &message);
  static bool checkDeviceType(const QString &tablePath, unsigned idcode, const char *expectedType, QString &message);
  // The installation's "targets/devices.xml".
  static QString deviceTablePath();
  // The code and default IR length of a "type" text.
  static int deviceTypeCode(const QString &typeName, int *defaultIRLength = nullptr);

  // The script methods, on the prototype of the interface's script class.
  void defineScriptMethods(ESContext &context, ESObject *prototype, ESClass *scriptClass);
  void callScriptMethod(ESContext *context, int index, int argc, ESValue *args);
};
