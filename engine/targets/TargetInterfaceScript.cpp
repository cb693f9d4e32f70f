// The script methods of target connections: memory peeks and pokes, block
// transfers to and from files, erase, run control, log messages and errors,
// and the target's and project's properties.
#include "TargetInterface.h"

#include "Checksums.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetJTAGInterface.h"
#include "TargetMemoryInterface.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct MethodEntry
{
  int index;
  const char *name;
  int length;
  const char *help;
};

const MethodEntry methods[] = {
    {10, "reset", 0,
     "<b>TargetInterface.reset()</b> resets the target, optionally executes the reset script and lets the target "
     "run. "},
    {11, "isStopped", 0, "<b>TargetInterface.isStopped()</b> returns true if the target is stopped."},
    {13, "stop", 0, "<b>TargetInterface.stop()</b> stops the target."},
    {12, "go", 0, "<b>TargetInterface.go()</b> allows the target to run."},
    {14, "peekByte", 1,
     "<b>TargetInterface.peekByte(address)</b> reads a byte of target memory from address and returns it."},
    {15, "pokeByte", 2,
     "<b>TargetInterface.pokeByte(address, data)</b> writes the byte data to address in target memory."},
    {16, "peekWord", 1,
     "<b>TargetInterface.peekWord(address)</b> reads a word as an unsigned integer from target memory from address "
     "and returns it."},
    {17, "pokeWord", 2,
     "<b>TargetInterface.pokeWord(address, data)</b> writes data as a word value to address in target memory."},
    {18, "peekUint16", 1,
     "<b>TargetInterface.peekUint16(address)</b> reads a 16-bit unsigned integer from target memory from address "
     "and returns it."},
    {19, "pokeUint16", 2,
     "<b>TargetInterface.pokeUint16(address, data)</b> writes data as a 16-bit value to address in target memory."},
    {21, "peekUint32", 1,
     "<b>TargetInterface.peekUint32(address)</b> reads a 32-bit unsigned integer from target memory from address "
     "and returns it."},
    {20, "pokeUint32", 2,
     "<b>TargetInterface.pokeUint32(address, data)</b> writes data as a 32-bit value to address in target memory."},
    {22, "peekBytes", 2,
     "<b>TargetInterface.peekBytes(address, length)</b> reads a block of bytes from target memory starting at "
     "address for length bytes and returns the result as an array containing the bytes read."},
    {23, "pokeBytes", 3,
     "<b>TargetInterface.pokeBytes(address, data)</b> writes the array data containing 8-bit data to target memory "
     "at address."},
    {24, "peekMultUint16", 2,
     "<b>TargetInterface.peekMultUint16(address, length)</b> reads length unsigned 16-bit integers from target "
     "memory starting at address and returns them as an array."},
    {25, "pokeMultUint16", 2,
     "<b>TargetInterface.pokeMultUint16(address, data)</b> writes the array data containing 16-bit data to target "
     "memory at address."},
    {26, "peekMultUint32", 2,
     "<b>TargetInterface.peekMultUint32(address, length)</b> reads length unsigned 32-bit integers from target "
     "memory starting at address and returns them as an array."},
    {27, "pokeMultUint32", 2,
     "<b>TargetInterface.pokeMultUint32(address, data)</b> writes the array data containing 32-bit data to target "
     "memory at address."},
    {28, "eraseBytes", 2,
     "<b>TargetInterface.eraseBytes(address,length)</b> erases a length block of target memory starting at "
     "address."},
    {29, "delay", 1, "<b>TargetInterface.delay(ms)</b> waits for ms milliseconds"},
    {30, "message", 1,
     "<b>TargetInterface.message(message)</b> outputs a target interface message to the target log."},
    {31, "error", 1,
     "<b>TargetInterface.error(message)</b> terminates execution of the script and outputs a target interface error "
     "message to the target log."},
    {32, "readBinary", 1,
     "<b>TargetInterface.readBinary(filename)</b> reads a block of bytes from filename and returns them in an "
     "array."},
    {33, "writeBinary", 2, "<b>TargetInterface.writeBinary(array, filename)</b> write the bytes in array to filename."},
    {34, "setDeviceTypeProperty", 1,
     "<b>TargetInterface.setDeviceTypeProperty(type)</b> sets the target interface's Device Type property string "
     "to type. This would typically be used by a Connect Script to override the default Device Type property and "
     "provide a custom description of the connected target."},
    {35, "getProjectProperty", 1,
     "<b>TargetInterface.getProjectProperty(savename)</b> returns the value of the savename project property."},
    {36, "peekBinary", 3,
     "<b>TargetInterface.peekBinary(address, length, filename)</b> reads a block of bytes from target memory "
     "starting at address for length bytes and writes them to filename."},
    {37, "pokeBinary", 2,
     "<b>TargetInterface.pokeBinary(address, filename)</b> reads a block of bytes from filename and writes them to "
     "target memory starting at address."},
    {38, "getTargetProperty", 1,
     "<b>TargetInterface.getTargetProperty(savename)</b> returns the value of the savename target property."},
    {39, "setTargetProperty", 2,
     "<b>TargetInterface.setTargetProperty(savename)</b> set the value of the savename target property."},
    {40, "crc32", 2,
     "<b>TargetInterface.crc32(address, length)</b> reads a block of bytes from target memory starting at address "
     "for length bytes, generates a crc32 on the block of bytes and returns it."},
    {41, "expandMacro", 1, "<b>TargetInterface.expandMacro(string)</b> returns the string with macros expanded."},
};

// The largest block one script call may move through memory.
const uint32_t largestScriptBlock = 1u << 26;

uint32_t blockLength(uint32_t length)
{
  if (length > largestScriptBlock)
    throw HException(QStringLiteral("block of %1 bytes is too large").arg(length));
  return length;
}

TargetMemoryInterface &memoryOf(TargetInterface *target)
{
  TargetMemoryInterface *m = target->memory();
  if (!m)
    throw HException("target interface has no memory");
  return *m;
}

// The file contents written to a temporary file that replaces the named
// file only once everything is written.
void writeFileAtomically(const QString &path, const char *data, qint64 length)
{
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw HException(QStringLiteral("cannot create ") + path);
  if (file.write(data, length) != length || !file.commit())
    throw HException(QStringLiteral("cannot write ") + path);
}

} // namespace

void TargetInterface::addMethods(ESContext &context, TargetInterface *self, ESObject *prototype)
{
  for (const MethodEntry &m : methods) {
    const QByteArray fullName = QByteArray("TargetInterface.prototype.") + m.name;
    context.addMethod(prototype, ESMethodInfo(m.name, fullName.constData(), m.length, 0, m.index, m.help),
                      context.functionPrototype, self);
  }
  if (auto *jtag = dynamic_cast<TargetJTAGInterface *>(self))
    jtag->defineScriptMethods(context, prototype, self);
}

void TargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  if (index >= 0 && index < 10) {
    if (auto *jtag = dynamic_cast<TargetJTAGInterface *>(this)) {
      jtag->callScriptMethod(context, index, argc, args);
      return;
    }
  }
  if (index >= 10 && index <= 41) {
    callMethod(context, index, argc, args);
    return;
  }
  ESClass::call(context, function, thisObject, argc, args);
}

void TargetInterface::callMethod(ESContext *c, int index, int argc, ESValue *args)
{
  auto number = [&](int n) { return toUint32(c, ESClass::argument(n, argc, args)); };
  auto text = [&](int n) { return toString(c, ESClass::argument(n, argc, args)); };
  switch (index) {
  case 10:
    reset(false, false);
    args[0] = ESValue();
    return;
  case 11:
    args[0] = ESValue::fromBool(isStopped());
    return;
  case 12:
    go();
    args[0] = ESValue();
    return;
  case 13:
    stop();
    args[0] = ESValue();
    return;
  case 14:
    args[0] = ESValue::fromNumber(memoryOf(this).peekUint8(number(0)));
    return;
  case 15:
    memoryOf(this).pokeUint8(number(0), number(1) & 0xFF);
    return;
  case 16:
    args[0] = ESValue::fromNumber(double(uint32_t(memoryOf(this).peekWord(number(0)))));
    return;
  case 17:
    memoryOf(this).pokeWord(number(0), number(1));
    args[0] = ESValue();
    return;
  case 18:
    args[0] = ESValue::fromNumber(memoryOf(this).peekUint16(number(0)));
    return;
  case 19:
    memoryOf(this).pokeUint16(number(0), number(1) & 0xFFFF);
    args[0] = ESValue();
    return;
  case 20:
    memoryOf(this).pokeUint32(number(0), number(1));
    args[0] = ESValue();
    return;
  case 21:
    args[0] = ESValue::fromNumber(memoryOf(this).peekUint32(number(0)));
    return;
  case 22: {
    const uint32_t address = number(0), length = blockLength(number(1));
    std::vector<uint8_t> bytes(length);
    if (length > 0 && !memoryOf(this).readBytes(address, length, bytes.data()))
      throw HException(TargetMemoryInterface::readFailedText(address));
    args[0] = c->byteArrayValue(bytes.data(), int(length));
    return;
  }
  case 23: {
    const uint32_t address = number(0);
    int count = 0;
    std::unique_ptr<uint8_t[]> bytes(c->toByteArray(ESClass::argument(1, argc, args), count));
    if (count > 0)
      memoryOf(this).writeBytes(address, unsigned(count), bytes.get());
    args[0] = ESValue();
    return;
  }
  case 24: {
    const uint32_t address = number(0), count = blockLength(number(1));
    std::vector<uint16_t> values(count);
    if (count > 0 && !memoryOf(this).readUint16s(address, count, values.data()))
      throw HException(TargetMemoryInterface::readFailedText(address));
    args[0] = c->shortArrayValue(values.data(), int(count));
    return;
  }
  case 25: {
    const uint32_t address = number(0);
    int count = 0;
    std::unique_ptr<uint16_t[]> values(c->toShortArray(ESClass::argument(1, argc, args), count));
    if (count > 0)
      memoryOf(this).writeUint16s(address, unsigned(count), values.get());
    args[0] = ESValue();
    return;
  }
  case 26: {
    const uint32_t address = number(0), count = blockLength(number(1));
    std::vector<uint32_t> values(count);
    if (count > 0 && !memoryOf(this).readUint32s(address, count, values.data()))
      throw HException(TargetMemoryInterface::readFailedText(address));
    args[0] = c->uintArrayValue(values.data(), int(count));
    return;
  }
  case 27: {
    const uint32_t address = number(0);
    int count = 0;
    std::unique_ptr<uint32_t[]> values(c->toUintArray(ESClass::argument(1, argc, args), count));
    if (count > 0)
      memoryOf(this).writeUint32s(address, unsigned(count), values.get());
    args[0] = ESValue();
    return;
  }
  case 28: {
    TargetMemoryInterface &m = memoryOf(this);
    const uint32_t address = number(0), length = number(1);
    m.beginErase();
    try {
      m.erase(address, length, nullptr, nullptr);
    } catch (...) {
      m.endErase();
      throw;
    }
    m.endErase();
    args[0] = ESValue();
    return;
  }
  case 29:
    QThread::msleep(number(0));
    return;
  case 30:
    helper->message(text(0));
    return;
  case 31: {
    const QString message = text(0);
    helper->message(QStringLiteral("error: ") + message);
    throw HException(message);
  }
  case 32: {
    QFile file(helper->expandMacros(text(0)));
    if (!file.open(QIODevice::ReadOnly)) {
      args[0] = ESValue();
      return;
    }
    const QByteArray bytes = file.readAll();
    args[0] = c->byteArrayValue(reinterpret_cast<const uint8_t *>(bytes.constData()), int(bytes.size()));
    return;
  }
  case 33: {
    const QString path = helper->expandMacros(text(0));
    int count = 0;
    std::unique_ptr<uint8_t[]> bytes(c->toByteArray(ESClass::argument(1, argc, args), count));
    writeFileAtomically(path, reinterpret_cast<const char *>(bytes.get()), count);
    args[0] = ESValue();
    return;
  }
  case 34:
    setDeviceType(text(0));
    return;
  case 35: {
    const QString value = helper->projectPropertyByName(text(0), true, QString());
    args[0] = value.isNull() ? ESValue() : ESValue::fromText(value);
    return;
  }
  case 36: {
    TargetMemoryInterface &m = memoryOf(this);
    const uint32_t address = number(0), length = blockLength(number(1));
    const QString path = helper->expandMacros(text(2));
    QByteArray bytes(int(length), 0);
    const uint32_t limit = std::max(m.readBlockLimit(), 1u);
    for (uint32_t offset = 0; offset < length;) {
      const uint32_t n = std::min(length - offset, limit);
      if (!m.readBlock(address + offset, n, reinterpret_cast<unsigned char *>(bytes.data()) + offset))
        throw HException(TargetMemoryInterface::readFailedText(address + offset));
      offset += n;
    }
    writeFileAtomically(path, bytes.constData(), bytes.size());
    args[0] = ESValue();
    return;
  }
  case 37: {
    TargetMemoryInterface &m = memoryOf(this);
    const uint32_t address = number(0);
    const QString path = helper->expandMacros(text(1));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw HException(QStringLiteral("cannot open ") + path);
    const QByteArray bytes = file.readAll();
    const uint32_t length = uint32_t(bytes.size());
    const uint32_t limit = std::max(m.writeBlockLimit(), 1u);
    for (uint32_t offset = 0; offset < length;) {
      const uint32_t n = std::min(length - offset, limit);
      m.writeBlock(address + offset, n, reinterpret_cast<const unsigned char *>(bytes.constData()) + offset);
      offset += n;
    }
    args[0] = ESValue();
    return;
  }
  case 38:
  case 39: {
    const QString key = text(0);
    PropertyValueList list;
    propertyValues(list);
    PropertyValue *found = nullptr;
    for (PropertyValue *v : list)
      if (v->propertyClass()->name() == key) {
        found = v;
        break;
      }
    if (index == 38) {
      args[0] = found ? ESValue::fromText(found->valueText()) : ESValue();
    } else {
      if (found)
        found->setValue(text(1));
      args[0] = ESValue();
    }
    return;
  }
  case 40: {
    const uint32_t address = number(0), length = blockLength(number(1));
    std::vector<uint8_t> bytes(length);
    if (length > 0 && !memoryOf(this).readBytes(address, length, bytes.data()))
      throw HException(TargetMemoryInterface::readFailedText(address));
    args[0] = ESValue::fromNumber(crc32(bytes.data(), length));
    return;
  }
  case 41:
    args[0] = ESValue::fromText(helper->expandProjectMacros(text(0)));
    return;
  }
}
