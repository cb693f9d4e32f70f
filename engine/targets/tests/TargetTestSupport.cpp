#include "TargetTestSupport.h"

#include "ESConversions.h"
#include "ESNativeArray.h"
#include "HException.h"
#include "PropertyClass.h"

#include <algorithm>
#include <cstring>

namespace ttest {

RecordingHelper::RecordingHelper() = default;

RecordingHelper::~RecordingHelper() = default;

QStringList RecordingHelper::callsStartingWith(const QStringList &prefixes) const
{
  QStringList out;
  for (const QString &c : calls)
    for (const QString &p : prefixes)
      if (c.startsWith(p)) {
        out << c;
        break;
      }
  return out;
}

void RecordingHelper::progress(int done, int total, const char *title, const char *unit, bool)
{
  QString line = QStringLiteral("progress %1").arg(done);
  if (total >= 0)
    line += QStringLiteral("/%1").arg(total);
  if (title)
    line += QLatin1Char(' ') + QString::fromUtf8(title);
  if (unit)
    line += QLatin1Char(' ') + QString::fromUtf8(unit);
  calls << line;
}

void RecordingHelper::message(const QString &text) { calls << QStringLiteral("message ") + text; }
void RecordingHelper::errorMessage(const QString &text) { calls << QStringLiteral("errorMessage ") + text; }
bool RecordingHelper::ask(const QString &text)
{
  calls << QStringLiteral("ask ") + text;
  return true;
}

void RecordingHelper::report(const QString &text, bool isError, bool flag)
{
  calls << QStringLiteral("report %1 %2 %3")
               .arg(isError ? QStringLiteral("error") : QStringLiteral("plain"),
                    flag ? QStringLiteral("flag") : QStringLiteral("noflag"), text);
}

void RecordingHelper::beginGroup(const QString &title, bool a, bool b, bool c)
{
  calls << QStringLiteral("begin %1%2%3 %4").arg(int(a)).arg(int(b)).arg(int(c)).arg(title);
}

void RecordingHelper::endGroup(const QString &text) { calls << QStringLiteral("end ") + text; }

bool RecordingHelper::isCancelled()
{
  ++cancelChecks;
  return cancelAfterChecks >= 0 && cancelChecks > cancelAfterChecks;
}

bool RecordingHelper::differentialDownloadEnabled() { return differential; }
int RecordingHelper::evaluateExpression(const char *) { return 0; }
bool RecordingHelper::readImageValue(unsigned, bool, unsigned *) { return false; }
void RecordingHelper::processEvents() {}

ESEvalResult RecordingHelper::evaluate(const QString &script, const QString &fileName)
{
  lastScript = script;
  lastScriptFile = fileName;
  context.reset(ESContext::createGlobals());
  if (target)
    target->initialise(context.get());
  ESEvalResult r = context->evaluate(fileName, script);
  if (r.status == ESEvalException) {
    ESContext *c = context.get();
    if (r.value.isObject() && c->isErrorObject(r.value.object))
      throw HException(toString(c, c->getProperty(r.value.object, esAtoms().name)) + QStringLiteral(": ") +
                       toString(c, c->getProperty(r.value.object, esAtoms().message)));
    throw HException(toString(c, r.value));
  }
  return r;
}

int RecordingHelper::runScript(const QString &script, const QString &fileName)
{
  if (script.trimmed().isEmpty())
    return 1;
  calls << QStringLiteral("runScript");
  ESEvalResult r = evaluate(script, fileName);
  return toInt32(context.get(), r.value);
}

QStringList RecordingHelper::evaluateScriptList(const QString &script, const QString &fileName)
{
  calls << QStringLiteral("evaluateScriptList");
  ESEvalResult r = evaluate(script, fileName);
  QStringList out;
  ESContext *c = context.get();
  if (r.value.isObject() && c->isArrayObject(r.value.object)) {
    const uint32_t n = toUint32(c, c->getProperty(r.value.object, esAtoms().length));
    for (uint32_t i = 0; i < n; i++)
      out << toString(c, c->getProperty(r.value.object, internAtom(QString::number(i))));
  } else if (!r.value.isUndefined()) {
    out << toString(c, r.value);
  }
  return out;
}

QString RecordingHelper::projectPropertyValue(PropertyClass *property, bool expand, const QString &config)
{
  if (!property)
    return QString();
  const QString c = config.isNull() ? configuration : config;
  if (c.isEmpty())
    return QString();
  QString v = properties.value(property->name());
  return expand ? expandMacros(v) : v;
}

QString RecordingHelper::projectPropertyByName(const QString &name, bool expand, const QString &)
{
  if (!properties.contains(name))
    return QString();
  const QString v = properties.value(name);
  return expand ? expandMacros(v) : v;
}

QString RecordingHelper::targetGroupPropertyValue(PropertyClass *property, bool, const QString &defaultValue)
{
  return property ? properties.value(property->name(), defaultValue) : defaultValue;
}

// $(name) from the recorded properties; enough for the tests' macros.
QString RecordingHelper::expandMacros(const QString &text)
{
  QString out = text;
  for (int pass = 0; pass < 8; pass++) {
    const QString before = out;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
      out.replace(QStringLiteral("$(") + it.key() + QLatin1Char(')'), it.value());
    if (out == before)
      break;
  }
  return out;
}

QString RecordingHelper::expandSystemMacros(const QString &text) { return text; }
QString RecordingHelper::expandProjectMacros(const QString &text)
{
  calls << QStringLiteral("expandProjectMacros ") + text;
  return expandMacros(text);
}
QString RecordingHelper::expandWithDefinitions(const QString &, const QString &text) { return text; }
QString RecordingHelper::targetScriptFile() { return scriptFile; }
void RecordingHelper::memoryMapRanges(AddressRangeList &ranges) { ranges.clear(); }
MemoryMap *RecordingHelper::memoryMap() { return nullptr; }

void RecordingHelper::registerProperty(PropertyClass *property)
{
  registered.push_back(property);
}

void RecordingHelper::unregisterProperty(PropertyClass *property)
{
  auto it = std::find(registered.begin(), registered.end(), property);
  if (it != registered.end()) {
    registered.erase(it);
    unregistered++;
  }
}

QString RecordingHelper::formatAddress(unsigned address)
{
  return QString::asprintf("%08x", address);
}

QString RecordingHelper::sizeText(unsigned bytes)
{
  return QStringLiteral("%1 bytes").arg(bytes);
}

QString RecordingHelper::inputText(const QString &, const QString &, const QString &defaultText) { return defaultText; }
QString RecordingHelper::projectName() { return QStringLiteral("test"); }
bool RecordingHelper::readImageBytes(unsigned, unsigned, unsigned char *) { return false; }
bool RecordingHelper::readImageHalfwords(unsigned, unsigned, uint16_t *) { return false; }
bool RecordingHelper::readImageWords(unsigned, unsigned, uint32_t *) { return false; }
unsigned RecordingHelper::readImageWord(unsigned) { return 0; }

char *RecordingHelper::readTerminalLine(char *buffer, unsigned size)
{
  if (size == 0)
    return buffer;
  const QByteArray typed = terminalInput.toLatin1();
  const unsigned n = std::min<unsigned>(unsigned(typed.size()), size - 1);
  std::memcpy(buffer, typed.constData(), n);
  buffer[n] = 0;
  return buffer + n;
}

FakeMemory::FakeMemory(uint32_t base, uint32_t size, bool bigEndian, int wordSize, bool canErase)
    : TargetMemoryInterface(bigEndian, wordSize, canErase), base(base), bytes(size, 0)
{
}

bool FakeMemory::inRange(unsigned address, unsigned length) const
{
  return address >= base && uint64_t(address) - base + length <= bytes.size();
}

QByteArray FakeMemory::at(uint32_t address, uint32_t length) const
{
  if (!inRange(address, length))
    return QByteArray();
  return QByteArray(reinterpret_cast<const char *>(bytes.data()) + (address - base), int(length));
}

void FakeMemory::failIfAsked() const
{
  if (failing)
    throw HException("memory fault");
}

void FakeMemory::writeBytes(unsigned address, unsigned length, const unsigned char *data)
{
  failIfAsked();
  log << QStringLiteral("w %1 %2").arg(address, 0, 16).arg(length);
  if (!inRange(address, length))
    throw HException(QStringLiteral("write outside memory at 0x%1").arg(address, 0, 16));
  for (unsigned i = 0; i < length; i++) {
    unsigned char &b = bytes[address - base + i];
    b = flash ? (b & data[i]) : data[i];
  }
}

bool FakeMemory::readBytes(unsigned address, unsigned length, unsigned char *data)
{
  failIfAsked();
  log << QStringLiteral("r %1 %2").arg(address, 0, 16).arg(length);
  if (!inRange(address, length))
    return false;
  for (uint32_t a : unreadable)
    if (a >= address && uint64_t(a) < uint64_t(address) + length)
      return false;
  std::memcpy(data, bytes.data() + (address - base), length);
  return true;
}

void FakeMemory::writeBlock(unsigned address, unsigned length, const unsigned char *data, bool last)
{
  lastFlags.push_back(last);
  TargetMemoryInterface::writeBlock(address, length, data, last);
}

bool FakeMemory::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
  failIfAsked();
  log << QStringLiteral("v %1 %2").arg(address, 0, 16).arg(length);
  if (!inRange(address, length))
    return false;
  return std::memcmp(bytes.data() + (address - base), data, length) == 0;
}

void FakeMemory::erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength)
{
  log << QStringLiteral("e %1 %2").arg(address, 0, 16).arg(length);
  failIfAsked();
  if (throwOnErase)
    throw HException("erase failed");
  uint64_t first = address, end = uint64_t(address) + length;
  if (flash && sectorSize) {
    first = base + (first - base) / sectorSize * sectorSize;
    end = base + (end - base + sectorSize - 1) / sectorSize * sectorSize;
  }
  for (uint64_t a = first; a < end; a++)
    if (a >= base && a - base < bytes.size())
      bytes[a - base] = 0xFF;
  if (erasedAddress)
    *erasedAddress = unsigned(first);
  if (erasedLength)
    *erasedLength = unsigned(end - first);
}

void FakeMemory::eraseAll()
{
  failIfAsked();
  eraseAllCalls++;
  std::fill(bytes.begin(), bytes.end(), 0xFF);
}

void FakeMemory::lock(unsigned address, unsigned length)
{
  failIfAsked();
  log << QStringLiteral("l %1 %2").arg(address, 0, 16).arg(length);
}

void FakeMemory::unlock(unsigned address, unsigned length)
{
  failIfAsked();
  log << QStringLiteral("u %1 %2").arg(address, 0, 16).arg(length);
}

FakeTarget::FakeTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *flash, FakeMemory *eeprom,
                       const char *name)
    : TargetInterface(0, name, helper), flash(flash), eeprom(eeprom)
{
}

void FakeTarget::stopLoader()
{
  stopLoaderCalls++;
  if (stopLoaderThrows)
    throw HException("loader did not stop");
}

BlockLoadFile::BlockLoadFile(std::vector<Block> blocks, std::vector<Block> secondary)
    : blocks(std::move(blocks)), secondaryBlocks(std::move(secondary))
{
}

BlockLoadFile::~BlockLoadFile() = default;

bool BlockLoadFile::readSections()
{
  auto make = [](const Block &b) {
    return new StandardLoadFileSection(b.name.isNull() ? "" : b.name.constData(), b.address, b.size,
                                       b.bytes.isNull() ? nullptr
                                                        : reinterpret_cast<const unsigned char *>(b.bytes.constData()));
  };
  for (const Block &b : blocks)
    loadFileSections.append(make(b));
  for (const Block &b : secondaryBlocks) {
    secondaryOwned.emplace_back(make(b));
    loadFileSections.appendSecondary(secondaryOwned.back().get());
  }
  return true;
}

BlockLoadFile::Block named(const char *name, uint32_t address, const QByteArray &bytes)
{
  return {QByteArray(name), address, bytes, uint32_t(bytes.size())};
}

BlockLoadFile::Block unnamed(uint32_t address, const QByteArray &bytes)
{
  return {QByteArray(), address, bytes, uint32_t(bytes.size())};
}

BlockLoadFile::Block noData(const char *name, uint32_t address, uint32_t size)
{
  return {QByteArray(name), address, QByteArray(), size};
}

QByteArray pattern(int count, uint32_t seed)
{
  QByteArray out(count, 0);
  uint32_t x = seed * 2654435761u + 1;
  for (int i = 0; i < count; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = char(x & 0xFF);
  }
  return out;
}

} // namespace ttest
