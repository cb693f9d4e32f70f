#include "ProcessArray.h"

ProcessArray::ProcessArray(int capacity) : entries(nullptr), size(capacity > 0 ? capacity : 0)
{
  entries = new Process *[size > 0 ? size : 1]();
}

ProcessArray::~ProcessArray()
{
  delete[] entries;
}

bool ProcessArray::add(Process *process)
{
  if (used >= size)
    return false;
  entries[used++] = process;
  return true;
}

Process *ProcessArray::at(int index) const
{
  return index >= 0 && index < used ? entries[index] : nullptr;
}
