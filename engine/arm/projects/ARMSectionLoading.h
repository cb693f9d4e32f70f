#pragma once

#include <QString>

// Whether an ELF load file is read by its sections or by its program
// headers, by a project's "debug_load_sections" value: "Yes" reads
// sections; "Detect" reads sections when the file's contents are ELF
// (whatever its name ends in) and program headers otherwise; any other value
// reads program headers.
class ARMSectionLoading
{
public:
  static bool loadsSections(const QString &value, const QString &path);
};
