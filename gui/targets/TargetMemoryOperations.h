#pragma once
// What the Targets window does on the connected target when the user
// confirms a memory command: the programming actions over a load file or a
// range, the upload of a memory range into an image file, and the scan of a
// JTAG chain.  The questions and reports go through an interface that the
// window answers with message boxes.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class LoadFileFactory;
class LoadFileInterface;
class LoadFileSections;
class TargetInterface;
class TargetJTAGInterface;
class TargetMemoryInterface;

class TargetOperationsInterface
{
public:
  virtual ~TargetOperationsInterface() = default;
  // A message box: kind (TolmMessageBox icon), caption, heading, text.
  virtual void report(int kind, const QString &caption, const QString &heading, const QString &text) = 0;
  // "Do you want to compare the differences?": true for Yes.
  virtual bool askCompare() = 0;
  // The file's sections beside those read back from the target.
  virtual void showDifferences(const QString &fileName, LoadFileSections &fileSections, const QString &title,
                               LoadFileSections &targetSections, int digits) = 0;
  virtual void invalidateMemoryWindows() = 0;
};

// One device of a scanned JTAG chain; device 0 is nearest TDO.
struct JTAGDeviceRecord
{
  QString name;
  QString manufacturer;
  uint32_t idcode = 0;
  int type = 10;
  int irBitsBefore = 0;
  int irBitsAfter = 0;
  int irLength = 0;
  bool irLengthGuessed = false;
  uint32_t irCapture = 0;
  int devicesBefore = 0;
  int devicesAfter = 0;
};

class TargetMemoryOperations
{
public:
  // The action names of the programming dialog.
  static QStringList allActions();
  // The actions a memory offers, in the dialog's order.
  static QStringList actionsFor(TargetMemoryInterface *memory);
  static bool usesFile(const QString &action);
  // The upload file types.
  static QStringList uploadTypes();

  // The programming action on the target's region; the file is opened with
  // the factory by its format identifier.  Throws HException.
  static void runProgrammingAction(TargetInterface *target, LoadFileFactory *factory, const QString &region,
                                   const QString &filePath, const QString &format, const QString &addressText,
                                   const QString &sizeText, const QString &action, TargetOperationsInterface *ui);
  // Programming a project's load files (the first is the main file) into
  // the memory at the low byte of the operation code, with the bits 0x100
  // erase, 0x200 verify, 0x400 program, 0x800 lock, 0x1000 unlock ("Program"
  // is 0x700).  Files and their sections go in address order; per file the
  // order is unlock, erase, program, verify, lock.  Throws HException
  // "invalid file" without files.
  enum ProjectOperation
  {
    EraseBit = 0x100,
    VerifyBit = 0x200,
    ProgramBit = 0x400,
    LockBit = 0x800,
    UnlockBit = 0x1000,
    ProgramAll = 0x700
  };
  static void programProject(TargetInterface *target, const QList<LoadFileInterface *> &files, int operation,
                             TargetOperationsInterface *ui);
  // Reads a memory range into an image file of the type.
  static void runUpload(TargetInterface *target, const QString &region, const QString &filePath,
                        const QString &fileType, const QString &addressText, const QString &sizeText);
  // Scans the chain into the records; returns the device count (at most
  // 256) and the chain's total instruction-register length.
  // The device table is the installation's unless one is named.
  static int scanChain(TargetJTAGInterface &jtag, QList<JTAGDeviceRecord> &devices, int &totalIrLength,
                       const QString &deviceTable = QString());
  // The explore list's "Bits Before/After" text.
  static QString paddingText(const JTAGDeviceRecord &device);

  // A number in C or expression syntax; false when it does not evaluate.
  static bool evaluate(const QString &text, unsigned &value);
};
