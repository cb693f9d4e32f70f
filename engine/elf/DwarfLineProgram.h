#pragma once

class DwarfCompilationUnit;
class DwarfInformation;

// Runs the line program of unit: file table, source address map rows and,
// without the address table, the unit's address range.
void readLineProgram(DwarfInformation &information, bool useAddressTable, DwarfCompilationUnit &unit);
// Adds the unit's external variables and functions to the public names.
void collectExternalNames(DwarfInformation &information, DwarfCompilationUnit &unit);
