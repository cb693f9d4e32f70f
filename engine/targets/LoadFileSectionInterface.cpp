#include "LoadFileSectionInterface.h"

#include <cstring>

LoadFileSectionInterface::~LoadFileSectionInterface() = default;

bool sameContents(const LoadFileSectionInterface &a, const LoadFileSectionInterface &b)
{
  if (a.address() != b.address() || a.size() != b.size())
    return false;
  const unsigned char *da = a.data(false);
  const unsigned char *db = b.data(false);
  if (!da || !db)
    return !da && !db;
  return a.size() == 0 || std::memcmp(da, db, a.size()) == 0;
}
