#include "SoftwareTAPChain.h"

#include "HException.h"

#include <QStringList>

SoftwareTAPChain::SoftwareTAPChain(std::vector<SoftwareTAPDevice> chain, int maxScan)
    : devices(std::move(chain)), maxScan(maxScan)
{
}

bool SoftwareTAPChain::parse(const QString &description, std::vector<SoftwareTAPDevice> &out, QString &message)
{
  out.clear();
  const QStringList items = description.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (items.isEmpty()) {
    message = QStringLiteral("empty chain description");
    return false;
  }
  for (const QString &item : items) {
    const QStringList f = item.trimmed().split(QLatin1Char(':'));
    bool ok1 = false, ok2 = false, ok3 = true;
    const uint idcode = f.value(0).toUInt(&ok1, 0);
    const int irLength = f.value(1).toInt(&ok2, 0);
    uint instruction = 1;
    if (f.size() > 2)
      instruction = f[2].toUInt(&ok3, 0);
    if (f.size() < 2 || f.size() > 3 || !ok1 || !ok2 || !ok3 || irLength < 2 || irLength > 32 ||
        (irLength < 32 && instruction >> irLength)) {
      message = QStringLiteral("bad chain device '%1': expected idcode:irlength[:instruction]").arg(item.trimmed());
      return false;
    }
    out.emplace_back(irLength, idcode, instruction);
  }
  return true;
}

void SoftwareTAPChain::selectDevice(int a, int b, int c, int d)
{
  irPre = a;
  irPost = b;
  drPre = c;
  drPost = d;
}

int SoftwareTAPChain::maxScanLength(bool) { return maxScan; }

void SoftwareTAPChain::ensure(int bits)
{
  if (bits < 0 || bits > 65536)
    throw HException("scan position out of range");
  if (int(buffer.size()) < bits)
    buffer.resize(size_t(bits), false);
}

void SoftwareTAPChain::packScanChain(unsigned data, int lsb, int msb)
{
  ensure(msb + 1);
  for (int i = lsb; i <= msb; i++)
    buffer[size_t(i)] = (data >> (i - lsb)) & 1;
}

unsigned SoftwareTAPChain::unpackScanChain(int lsb, int msb)
{
  ensure(msb + 1);
  unsigned v = 0;
  for (int i = msb; i >= lsb; i--)
    v = (v << 1) | (buffer[size_t(i)] ? 1 : 0);
  return v;
}

void SoftwareTAPChain::fillScanChain(bool value, int lsb, int msb)
{
  ensure(msb + 1);
  for (int i = lsb; i <= msb; i++)
    buffer[size_t(i)] = value;
}

void SoftwareTAPChain::clockTCK()
{
  clocks++;
  bool bit = tdi;
  for (SoftwareTAPDevice &d : devices)
    bit = d.clock(tms, bit);
  tdo = bit;
}

void SoftwareTAPChain::scan(bool instructionRegister, int length, int pre, int post)
{
  ensure(length);
  // From Run-Test/Idle to Shift-IR or Shift-DR.
  setTMS(true);
  clockTCK();
  if (instructionRegister)
    clockTCK();
  setTMS(false);
  clockTCK();
  clockTCK();
  // The bits nearest TDO go first: the padding of the devices after the
  // target, the target's bits, then the padding before it.
  const int total = post + length + pre;
  std::vector<bool> shifted(static_cast<size_t>(total));
  for (int i = 0; i < total; i++) {
    const bool bit = i < post || i >= post + length ? instructionRegister : buffer[size_t(i - post)];
    setTDI(bit);
    setTMS(i == total - 1);
    clockTCK();
    shifted[size_t(i)] = getTDO() != 0;
  }
  for (int i = 0; i < length; i++)
    buffer[size_t(i)] = shifted[size_t(i + post)];
  // Exit1 -> Update -> Run-Test/Idle.
  setTMS(true);
  clockTCK();
  setTMS(false);
  clockTCK();
}

void SoftwareTAPChain::scanIR(int length, int count)
{
  for (int i = 0; i < count; i++)
    scan(true, length, irPre, irPost);
}

void SoftwareTAPChain::scanDR(int length, int count)
{
  for (int i = 0; i < count; i++)
    scan(false, length, drPre, drPost);
}
