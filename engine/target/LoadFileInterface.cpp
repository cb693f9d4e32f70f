#include "LoadFileInterface.h"

#include "ExpandingLoadFileSection.h"
#include "HException.h"

#include <cstring>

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
  for (const LoadFileSectionInterface *s : list.list())
  {
    if (s->address() < lowest)
      lowest = s->address();
    uint64_t end = uint64_t(s->address()) + s->size();
    if (end > highestEnd)
      highestEnd = end;
  }
  if (list.count() == 0 || highestEnd == 0)
    return;
  uint64_t total = highestEnd - lowest;
  if (total > 0xFFFFFFFFull)
    throw HException("load file spans the whole address space and cannot be made contiguous");

  // The block is owned by the new section, which frees it with the file.
  auto *whole = new ExpandingLoadFileSection("Contiguous section", uint32_t(lowest));
  try
  {
    unsigned char *block = whole->grow(uint32_t(total));
    std::memset(block, fill, size_t(total));
    for (const LoadFileSectionInterface *s : list.list())
    {
      const unsigned char *bytes = s->data(false);
      if (bytes && s->size())
        std::memcpy(block + (s->address() - lowest), bytes, s->size());
    }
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
