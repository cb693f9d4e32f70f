#include "DwarfMacroTable.h"

DwarfMacroTable::DwarfMacroTable(bool big, DwarfInformation *info) : bigEndian(big), information(info)
{
}
