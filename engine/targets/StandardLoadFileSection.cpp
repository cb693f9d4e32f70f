#include "StandardLoadFileSection.h"

#include "HException.h"

#include <cstdlib>
#include <cstring>

StandardLoadFileSection::StandardLoadFileSection(const char *name, uint32_t address, uint32_t size,
                                                 const unsigned char *data)
    : sectionName(name ? name : ""), sectionAddress(address), sectionSize(size),
      // The pointer is only read through, except by grow on blocks this
      // section's subclass owns.
      sectionData(const_cast<unsigned char *>(data))
{
}

StandardLoadFileSection::~StandardLoadFileSection()
{
  std::free(modifiedCopy);
}

const char *StandardLoadFileSection::name() const
{
  return sectionName.c_str();
}

uint32_t StandardLoadFileSection::address() const
{
  return sectionAddress;
}

uint32_t StandardLoadFileSection::size() const
{
  return sectionSize;
}

const unsigned char *StandardLoadFileSection::data(bool modified) const
{
  if (modified && modifiedCopy)
    return modifiedCopy;
  return sectionData;
}

unsigned char *StandardLoadFileSection::modifiableData()
{
  if (!modifiedCopy)
  {
    modifiedCopy = static_cast<unsigned char *>(std::malloc(sectionSize ? sectionSize : 1));
    if (!modifiedCopy)
      throw HException("out of memory copying section data");
    if (sectionSize)
    {
      if (sectionData)
        std::memcpy(modifiedCopy, sectionData, sectionSize);
      else
        std::memset(modifiedCopy, 0, sectionSize);
    }
  }
  return modifiedCopy;
}

void StandardLoadFileSection::discardModifiedData()
{
  std::free(modifiedCopy);
  modifiedCopy = nullptr;
}

unsigned char *StandardLoadFileSection::grow(uint32_t n)
{
  uint64_t needed = uint64_t(sectionSize) + n;
  if (needed > 0xFFFFFFFFull)
    throw HException("section larger than 4 GiB");
  if (capacity < needed || !sectionData)
  {
    uint64_t newCapacity = capacity * 2;
    if (newCapacity < 256)
      newCapacity = 256;
    if (newCapacity < needed || newCapacity > 0xFFFFFFFFull)
      newCapacity = needed ? needed : 1;
    void *block = std::realloc(sectionData, size_t(newCapacity));
    if (!block)
      throw HException("out of memory reading load file");
    sectionData = static_cast<unsigned char *>(block);
    capacity = newCapacity;
  }
  unsigned char *first = sectionData + sectionSize;
  sectionSize = uint32_t(needed);
  return first;
}
