#include "TargetMemoryOperations.h"

#include "AddressRangeList.h"
#include "BinaryBuffer.h"
#include "HException.h"
#include "HexBuffer.h"
#include "IntelHexBuffer.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "SRecordBuffer.h"
#include "SimpleExpressionParser.h"
#include "TIHexBuffer.h"
#include "TargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetJTAGInterface.h"
#include "TargetMemoryInterface.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString caption = QStringLiteral("Target System");

// Closes the programming session and restores the default memory however
// the work ends.
template <typename Work> void inSession(TargetInterface *target, const QString &region, bool endGroup, Work work)
{
  target->selectMemoryInterface(region);
  target->beginMemoryProgramming();
  try {
    work(target->selectedMemoryInterface());
  } catch (...) {
    target->endMemoryProgramming();
    if (endGroup && target->helperFunctions())
      target->helperFunctions()->endGroup(QString());
    target->selectMemoryInterface(QString());
    throw;
  }
  target->endMemoryProgramming();
  target->selectMemoryInterface(QString());
}

} // namespace

bool TargetMemoryOperations::evaluate(const QString &text, unsigned &value)
{
  if (text.trimmed().isEmpty())
    return false;
  bool ok = false;
  SimpleExpressionParser parser;
  const uint64_t v = parser.evaluateInteger(text, &ok);
  if (!ok || v > 0xFFFFFFFFull)
    return false;
  value = unsigned(v);
  return true;
}

QStringList TargetMemoryOperations::allActions()
{
  return {"Erase, Program and Verify", "Erase All, Program and Verify", "Erase Only", "Program Only", "Verify Only",
          "Erase All", "Erase Range", "Lock All", "Lock", "Lock Range", "Unlock All", "Unlock", "Unlock Range"};
}

QStringList TargetMemoryOperations::actionsFor(TargetMemoryInterface *memory)
{
  QStringList actions;
  if (!memory)
    return {"Program Only", "Verify Only"};
  if (memory->canErase())
    actions << "Erase, Program and Verify";
  if (memory->canEraseAll())
    actions << "Erase All, Program and Verify";
  if (memory->canErase())
    actions << "Erase Only";
  actions << "Program Only" << "Verify Only";
  if (memory->canEraseAll())
    actions << "Erase All";
  if (memory->canErase())
    actions << "Erase Range";
  if (memory->canLockAll())
    actions << "Lock All";
  if (memory->canLock())
    actions << "Lock" << "Lock Range";
  if (memory->canUnlockAll())
    actions << "Unlock All";
  if (memory->canUnlock())
    actions << "Unlock" << "Unlock Range";
  return actions;
}

bool TargetMemoryOperations::usesFile(const QString &action)
{
  static const QStringList noFile = {"Erase All", "Lock All", "Unlock All", "Erase Range", "Lock Range",
                                     "Unlock Range"};
  return !noFile.contains(action);
}

QStringList TargetMemoryOperations::uploadTypes()
{
  return {"Binary", "Intel Hex", "Hex", "TI Hex", "Motorola S-Record"};
}

void TargetMemoryOperations::runProgrammingAction(TargetInterface *target, LoadFileFactory *factory,
                                                  const QString &region, const QString &filePath,
                                                  const QString &format, const QString &addressText,
                                                  const QString &sizeText, const QString &action,
                                                  TargetOperationsInterface *ui)
{
  if (!target)
    throw HException("no target connected");
  AddressRangeList done;
  std::unique_ptr<LoadFileInterface, std::function<void(LoadFileInterface *)>> file(
      nullptr, [factory](LoadFileInterface *f) {
        if (factory)
          factory->release(f);
        else
          delete f;
      });
  inSession(target, region, true, [&](TargetMemoryInterface *memory) {
    if (action == QLatin1String("Erase All"))
      return target->eraseAll(memory, region);
    if (action == QLatin1String("Lock All"))
      return target->lockAll(memory, region);
    if (action == QLatin1String("Unlock All"))
      return target->unlockAll(memory, region);
    if (action.endsWith(QLatin1String(" Range"))) {
      unsigned start = 0, size = 0;
      if (!evaluate(addressText, start))
        throw HException("invalid start address");
      if (!evaluate(sizeText, size))
        throw HException("invalid size");
      if (action == QLatin1String("Erase Range"))
        target->eraseRange(memory, done, start, size);
      else if (action == QLatin1String("Lock Range"))
        target->lockRange(memory, start, size);
      else
        target->unlockRange(memory, start, size);
      return;
    }
    file.reset(factory ? factory->openLoadFile(filePath, format) : nullptr);
    if (!file)
      throw HException("invalid file");
    if (!addressText.isEmpty()) {
      unsigned address = 0;
      if (!evaluate(addressText, address))
        throw HException("invalid load address");
      file->setLoadAddress(address);
    }
    file->sortSections();
    LoadFileSections &sections = file->sections();
    const QList<LoadFileSectionInterface *> &list = sections.list();
    const unsigned total = unsigned(sections.totalSize());
    target->checkSectionsFit(memory, list);
    if (action == QLatin1String("Erase Only"))
      target->eraseSections(memory, done, list, total, false, false, false);
    else if (action == QLatin1String("Lock"))
      target->lockSections(memory, list, total);
    else if (action == QLatin1String("Unlock"))
      target->unlockSections(memory, list, total);
    if (action == QLatin1String("Erase, Program and Verify"))
      target->eraseSections(memory, done, list, total, false, false, true);
    else if (action == QLatin1String("Erase All, Program and Verify"))
      target->eraseAll(memory, region);
    const bool programs = action == QLatin1String("Program Only") ||
                          action == QLatin1String("Erase, Program and Verify") ||
                          action == QLatin1String("Erase All, Program and Verify");
    const bool verifies = action == QLatin1String("Verify Only") ||
                          action == QLatin1String("Erase, Program and Verify") ||
                          action == QLatin1String("Erase All, Program and Verify");
    if (programs) {
      target->programSections(memory, done, list, total, false, false);
      target->flushMemory();
    }
    if (verifies) {
      if (target->verifySections(memory, done, list, total, false, false)) {
        if (action == QLatin1String("Verify Only") && ui)
          ui->report(5, caption, QStringLiteral("Verify complete"), QStringLiteral("Verifier has found no errors."));
      } else if (ui && ui->askCompare()) {
        LoadFileSections readBack;
        target->uploadSections(memory, list, total, &readBack, false);
        ui->showDifferences(QFileInfo(filePath).absoluteFilePath(), sections,
                            target->deviceTypePropertyValue()
                                ? target->deviceTypePropertyValue()->valueText() + QStringLiteral(" - ") +
                                      target->interfaceName()
                                : target->interfaceName(),
                            readBack, memory ? 2 * memory->wordSizeInBytes() : 8);
      }
    }
  });
  if (ui)
    ui->invalidateMemoryWindows();
}

void TargetMemoryOperations::programProject(TargetInterface *target, const QList<LoadFileInterface *> &files,
                                            int operation, TargetOperationsInterface *ui)
{
  if (!target)
    throw HException("no target connected");
  const QStringList names = target->memoryInterfaceNames();
  const int index = operation & 0xFF;
  const QString region = index < names.size() ? names[index] : QString();
  AddressRangeList done;
  const int steps = operation & 0x1F00;
  inSession(target, region, false, [&](TargetMemoryInterface *memory) {
    target->reset(true, true);
    if (files.isEmpty() || !files.first())
      throw HException("invalid file");
    // Sections in address order within each file, then the files.
    QList<LoadFileInterface *> ordered = files;
    for (LoadFileInterface *file : ordered)
      file->sortSections();
    auto lowest = [](LoadFileInterface *file) {
      const QList<LoadFileSectionInterface *> &list = file->sections().list();
      return list.isEmpty() ? 0xFFFFFFFFu : list.first()->address();
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](LoadFileInterface *a, LoadFileInterface *b) { return lowest(a) < lowest(b); });
    const unsigned total = unsigned(files.first()->sections().totalSize());
    for (LoadFileInterface *file : ordered) {
      LoadFileSections &sections = file->sections();
      const QList<LoadFileSectionInterface *> &list = sections.list();
      target->checkSectionsFit(memory, list);
      if (steps & UnlockBit)
        target->unlockSections(memory, list, total);
      if (steps & EraseBit)
        target->eraseSections(memory, done, list, total, false, false, steps != EraseBit);
      if (steps & ProgramBit) {
        target->programSections(memory, done, list, total, false, false);
        target->flushMemory();
      }
      if (steps & VerifyBit) {
        if (target->verifySections(memory, done, list, total, false, false)) {
          if (steps == VerifyBit && ui)
            ui->report(5, caption, QStringLiteral("Verify complete"), QStringLiteral("Verifier has found no errors."));
        } else if (ui && ui->askCompare()) {
          LoadFileSections readBack;
          target->uploadSections(memory, list, total, &readBack, false);
          ui->showDifferences(QString(), sections, target->interfaceName(), readBack,
                              memory ? 2 * memory->wordSizeInBytes() : 8);
        }
      }
      if (steps & LockBit)
        target->lockSections(memory, list, total);
    }
  });
  if (ui)
    ui->invalidateMemoryWindows();
}

void TargetMemoryOperations::runUpload(TargetInterface *target, const QString &region, const QString &filePath,
                                       const QString &fileType, const QString &addressText, const QString &sizeText)
{
  const QFileInfo info(filePath);
  if (info.exists() && !info.isWritable())
    throw HException(info.absoluteFilePath() + QStringLiteral(" read-only"));
  unsigned start = 0, length = 0;
  if (!evaluate(addressText, start))
    throw HException("invalid start address");
  if (!evaluate(sizeText, length))
    throw HException("invalid length");
  if (!target)
    throw HException("no target connected");
  if (!uploadTypes().contains(fileType))
    throw HException(QStringLiteral("unknown upload file type ") + fileType);
  inSession(target, region, true, [&](TargetMemoryInterface *memory) {
    if (!memory)
      throw HException("the target has no memory to upload");
    std::vector<unsigned char> bytes(length);
    if (length && !memory->readBlock(start, length, bytes.data()))
      throw HException(QStringLiteral("cannot read target memory at 0x%1").arg(start, 8, 16, QLatin1Char('0')));
    std::unique_ptr<CodeBuffer> writer;
    if (fileType == QLatin1String("Binary"))
      writer.reset(new BinaryBuffer(filePath));
    else if (fileType == QLatin1String("Intel Hex"))
      writer.reset(new IntelHexBuffer(filePath));
    else if (fileType == QLatin1String("Hex"))
      writer.reset(new HexBuffer(filePath));
    else if (fileType == QLatin1String("TI Hex"))
      writer.reset(new TIHexBuffer(filePath));
    else
      writer.reset(new SRecordBuffer(filePath));
    if (!writer->good())
      throw HException(QStringLiteral("Cannot open ") + filePath + QStringLiteral(" for writing"));
    if (fileType != QLatin1String("Binary"))
      writer->setAddress(start);
    for (unsigned char byte : bytes)
      writer->putByte(byte);
    writer->finish(start);
    if (!writer->good())
      throw HException(QStringLiteral("Cannot write ") + filePath);
  });
}

int TargetMemoryOperations::scanChain(TargetJTAGInterface &jtag, QList<JTAGDeviceRecord> &devices, int &totalIrLength,
                                      const QString &deviceTable)
{
  const QString table = deviceTable.isEmpty() ? TargetJTAGInterface::deviceTablePath() : deviceTable;
  devices.clear();
  jtag.beginScanSession();
  jtag.resetTAP();
  int irTotal = TargetJTAGInterface::measureScanChain(jtag, true);
  int count = TargetJTAGInterface::measureScanChain(jtag, false);
  jtag.endScanSession();
  totalIrLength = irTotal;
  if (count <= 0)
    return 0;
  if (count > 256)
    count = 256;

  jtag.beginScanSession();
  jtag.resetTAP();
  jtag.fillScanChain(false, 0, 32 * count - 1);
  jtag.scanDR(32 * count, 1);
  jtag.endScanSession();
  int m = 0;
  for (int j = 0; j < count; ++j) {
    JTAGDeviceRecord record;
    if (jtag.unpackScanChain(m, m) & 1u) {
      record.idcode = jtag.unpackScanChain(m, m + 31);
      m += 32;
    } else {
      m += 1;
    }
    devices << record;
  }

  jtag.beginScanSession();
  jtag.resetTAP();
  irTotal = TargetJTAGInterface::measureScanChain(jtag, true);
  jtag.endScanSession();
  totalIrLength = irTotal;
  // The captured instruction bits of the whole chain are now in the buffer.
  std::vector<bool> captured(size_t(qMax(irTotal, 0)));
  for (int i = 0; i < irTotal; ++i)
    captured[size_t(i)] = jtag.unpackScanChain(i, i) & 1u;

  int sum = 0;
  for (int j = 0; j < count; ++j) {
    JTAGDeviceRecord &d = devices[j];
    int irLength = -1;
    TargetJTAGInterface::lookupDevice(table, d.idcode, d.type, d.name, d.manufacturer, irLength);
    if (irLength < 0) {
      d.irLengthGuessed = true;
      if (j == count - 1) {
        irLength = irTotal - sum;
      } else {
        int k = sum + 1;
        while (k < irTotal && !captured[size_t(k)])
          ++k;
        irLength = k - sum;
      }
    }
    d.irLength = irLength;
    d.irCapture = 0;
    for (int i = 0; i < irLength && i < 32; ++i)
      if (sum + i < irTotal && captured[size_t(sum + i)])
        d.irCapture |= 1u << i;
    d.devicesAfter = j;
    d.devicesBefore = count - 1 - j;
    d.irBitsAfter = sum;
    d.irBitsBefore = irTotal - irLength - sum;
    sum += irLength;
  }
  return count;
}

QString TargetMemoryOperations::paddingText(const JTAGDeviceRecord &d)
{
  return QStringLiteral("DR=%1/%2   IR=%3/%4").arg(d.devicesBefore).arg(d.devicesAfter).arg(d.irBitsBefore).arg(d.irBitsAfter);
}
