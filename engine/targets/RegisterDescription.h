#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// What the debugger's register views show of one register of a memory map:
// built by MemoryMap::addRegisterDescriptions from a Register element.
struct RegisterDescription
{
  enum Access
  {
    ReadWrite = 0,
    ReadOnly = 1,
    WriteOnly = 2,
    NoAccess = 3
  };

  struct Enumerator
  {
    QByteArray name;
    uint32_t value = 0;
  };

  struct Field
  {
    QByteArray name;
    QByteArray description;
    uint32_t start = 0;
    uint32_t size = 0;
    // Left to the debugger's use.
    uint32_t debuggerWord0 = 0;
    uint32_t debuggerWord1 = 0;
    std::vector<Enumerator> enumerators;
  };

  QByteArray name;
  // The computed start, or the debugger's register number of a core register.
  uint32_t address = 0;
  uint32_t size = 0;
  int access = ReadWrite;
  QByteArray description;
  bool isCoreRegister = false;
  // Left to the debugger's use.
  bool debuggerFlag = false;
  std::vector<Field> fields;
};
