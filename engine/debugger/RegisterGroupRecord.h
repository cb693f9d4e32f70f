#pragma once

#include "RegisterViewDescription.h"

#include <QString>

#include <memory>
#include <vector>

class XMLElement;

// A group of processor registers of the register description, or a group of
// peripheral registers of the memory map (which may merge several elements
// of one name).  The register list is built on first use.
struct RegisterGroupRecord
{
  QString name;
  std::vector<XMLElement *> elements;
  std::unique_ptr<std::vector<RegisterViewDescription>> registers;
  bool defaultVisible = false;
  bool defaultOpen = false;
};

using PeripheralGroupRecord = RegisterGroupRecord;
