#include "LoadFileInterface.h"

#include "ExpandingLoadFileSection.h"
#include "HException.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>

namespace
{
uint64_t contiguousSpanLimit = LoadFileInterface::defaultMaximumContiguousSpan;
}

uint64_t LoadFileInterface::maximumContiguousSpan()
{
  return contiguousSpanLimit;
}

void LoadFileInterface::setMaximumContiguousSpan(uint64_t bytes)
{
  contiguousSpanLimit = bytes;
}

LoadFileInterface::LoadFileInterface() = default;

LoadFileInterface::~LoadFileInterface() = default;

LoadFileSections &LoadFileInterface::sections()
{
  if (!sectionsRead && loadable)
  {
    if (!readSections())
      throw HException("cannot read sections from load file");
    sectionsRead = true;
  }
  return loadFileSections;
}

void LoadFileInterface::discardAllModifiedData()
{
  loadFileSections.discardAllModifiedData();
}

void LoadFileInterface::makeContiguous(unsigned char fill)
{
  LoadFileSections &list = sections();
  // Ends are kept in 64 bits: a section that ends at the top of the address
  // space has its end at 2^32, not at 0.
  uint64_t lowest = 0xFFFFFFFFull;
  uint64_t highestEnd = 0;
  const LoadFileSectionInterface *lowSection = nullptr;
  const LoadFileSectionInterface *highSection = nullptr;
  for (const LoadFileSectionInterface *s : list.list())
  {
    if (!lowSection || s->address() < lowest)
    {
      lowest = s->address();
      lowSection = s;
    }
    uint64_t end = uint64_t(s->address()) + s->size();
    if (!highSection || end > highestEnd)
    {
      highestEnd = end;
      highSection = s;
    }
  }
  if (list.count() == 0 || highestEnd == 0)
    return;
  uint64_t total = highestEnd - lowest;
  if (total > maximumContiguousSpan() || total > 0xFFFFFFFFull)
  {
    // Sections far apart (flash and RAM, or a forged record at the top of
    // the address space) would take gigabytes of fill.
    auto range = [](const LoadFileSectionInterface *s) {
      char text[48];
      const uint64_t end = uint64_t(s->address()) + s->size();
      std::snprintf(text, sizeof text, "0x%08" PRIX32 "-0x%08" PRIX64, s->address(), end ? end - 1 : 0);
      return std::string(text);
    };
    char span[96];
    std::snprintf(span, sizeof span, " span %" PRIu64 " bytes, more than the %" PRIu64 " bytes", total,
                  maximumContiguousSpan());
    throw HException("cannot make the load file contiguous: sections " + range(lowSection) + " and " +
                     range(highSection) + span + " of one contiguous block");
  }

  // The block is owned by the new section, which frees it with the file.
  ExpandingLoadFileSection *whole = nullptr;
  try
  {
    whole = new ExpandingLoadFileSection("Contiguous section", uint32_t(lowest));
    unsigned char *block = whole->grow(uint32_t(total));
    std::memset(block, fill, size_t(total));
    for (const LoadFileSectionInterface *s : list.list())
    {
      const unsigned char *bytes = s->data(false);
      if (bytes && s->size())
        std::memcpy(block + (s->address() - lowest), bytes, s->size());
    }
  }
  catch (const std::bad_alloc &)
  {
    delete whole;
    throw HException("out of memory making the load file contiguous");
  }
  catch (...)
  {
    delete whole;
    throw;
  }
  list.clear();
  list.append(whole);
}

void LoadFileInterface::sortSections()
{
  sections().sortByAddress();
}

bool LoadFileInterface::hasSymbols() const
{
  return false;
}

int32_t LoadFileInterface::loadOffset() const
{
  return 0;
}
