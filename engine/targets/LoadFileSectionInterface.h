#pragma once

#include <cstdint>

// One contiguous block of bytes that a load file places at a target address.
// Memory programming walks these to download, verify and erase.
class LoadFileSectionInterface
{
public:
  virtual ~LoadFileSectionInterface();

  // The section's name; never null ("" for the text hex formats).
  virtual const char *name() const = 0;
  // Load address in target memory.
  virtual uint32_t address() const = 0;
  // Number of bytes.
  virtual uint32_t size() const = 0;
  // The bytes: with modified true the modified copy when one exists,
  // otherwise the original bytes.  May be null for a section without contents.
  virtual const unsigned char *data(bool modified = false) const = 0;
  // The modified copy, made on the first call as an exact copy of the
  // original bytes and returned unchanged by every later call.
  virtual unsigned char *modifiableData() = 0;
  // Frees the modified copy; the next modifiableData copies the original again.
  virtual void discardModifiedData() = 0;
};

// True when both sections have the same address and size and either both have
// no data or both hold identical original bytes.
bool sameContents(const LoadFileSectionInterface &a, const LoadFileSectionInterface &b);
