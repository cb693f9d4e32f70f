#pragma once

#include <QString>
#include <QStringList>

class ElfFile;

// The build attributes of an ARM ELF file: the "aeabi" subsection of its
// ".ARM.attributes" section, walked as one run of tags.
class ARMAttributes
{
public:
  // The name of a tag (empty for numbers without one); tags of 71 or more
  // have none.
  static QString tagName(int tag);
  // "ARM v7E-M" for a Tag_CPU_arch value; empty for values without a name.
  static QString architectureName(int value);
  // The project system's architecture name ("v7EM") for a Tag_CPU_arch
  // value, empty when the value maps to none.
  static QString projectArchitecture(int value);

  // The Tag_CPU_arch value of the file, -1 when the file has no readable
  // attributes or no such tag.
  static int cpuArch(const ElfFile &file);

  // Appends the listing of the file's attributes, one line each, after the
  // heading "section .ARM.attributes" and an empty line, and ends it with an
  // empty line.  A file without a readable section gets nothing.
  static void describe(const ElfFile &file, QStringList &lines);
};
