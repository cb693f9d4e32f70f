#pragma once
// One register of the datasheet pane: its name, access text and, per bit,
// the field whose highest bit it is (name, width in bits, name width in
// pixels).  Reserved runs have empty names.

#include <QString>

struct DatasheetRow
{
  int cellWidth = 24;
  int cellHeight = 36;
  int top = 0;
  int bitCount = 32;
  QString name;
  QString access;
  QString fieldName[32];
  int fieldWidth[32] = {};
  int fieldNameWidth[32] = {};
};
