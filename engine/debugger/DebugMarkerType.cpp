#include "DebugMarkerType.h"

DebugMarkerType::DebugMarkerType()
  : m_kind(Space0), m_reverseBitOrder(false), m_addressWidth(4), m_location(0), m_offset(0),
    m_size(0), m_bitOffset(0), m_bitSize(0)
{
}

DebugMarkerType::~DebugMarkerType() = default;

QString DebugMarkerType::text(int extraOffset) const
{
  QString result;
  if (m_kind == Register) {
    result = registerName();
  } else if (m_kind != Constant) {
    uint32_t address = uint32_t(m_location) + uint32_t(m_offset) + uint32_t(extraOffset);
    int width = m_addressWidth > 0 && m_addressWidth <= 8 ? 2 * m_addressWidth : 0;
    result = QStringLiteral("0x") + QString::number(address, 16).rightJustified(width, QLatin1Char('0'));
  }
  QString space = spaceName();
  if (!space.isEmpty())
    result += QLatin1Char(':') + space;
  if (m_bitOffset != 0 || m_bitSize != 0) {
    long long lo = 8LL * m_size - m_bitSize - m_bitOffset;
    long long hi = lo + m_bitSize - 1;
    result += QStringLiteral(" <%1-%2>").arg(lo).arg(hi);
  }
  return result;
}

bool DebugMarkerType::equals(const MarkerType *other) const
{
  const DebugMarkerType *o = dynamic_cast<const DebugMarkerType *>(other);
  if (!o)
    return false;
  return m_kind == o->m_kind && m_location == o->m_location && m_bitSize == o->m_bitSize &&
         m_bitOffset == o->m_bitOffset && m_size == o->m_size && m_offset == o->m_offset;
}

bool DebugMarkerType::lessThan(const MarkerType *other) const
{
  const DebugMarkerType *o = dynamic_cast<const DebugMarkerType *>(other);
  if (!o)
    return false;
  if (m_kind != o->m_kind)
    return m_kind < o->m_kind;
  if (m_kind == Register) {
    uint32_t a = uint32_t(m_location), b = uint32_t(o->m_location);
    if (registerLess(a, b))
      return true;
    if (registerLess(b, a))
      return false;
  } else if (m_location != o->m_location) {
    return m_location < o->m_location;
  }
  if (m_offset != o->m_offset)
    return uint32_t(m_offset) < uint32_t(o->m_offset);
  if (m_reverseBitOrder)
    return o->m_bitOffset < m_bitOffset;
  return m_bitOffset < o->m_bitOffset;
}

bool DebugMarkerType::registerLess(uint32_t first, uint32_t second) const
{
  return first < second;
}

QString DebugMarkerType::spaceName() const
{
  return QString();
}
