#pragma once

#include "PackageArchive.h"

#include <QString>

// The archive of the symbol files of the system's programs: a package
// archive preceded by a header of its own,
//
//   offset 0   4  magic "SyM" 0
//          4   1  header version, 1
//          5   4  n, the length of the build-version text (little-endian)
//          9   4  reserved (written as zero, ignored when read)
//         13   n  the build-version text
//
// Members are text symbol files (ModuleSymbols) stored as
// "<file name>/<build id>/<file name>.sym".
class SymbolArchive : public PackageArchive
{
public:
  explicit SymbolArchive(const QString &fileName = QString());

  QString buildVersion() const { return buildVersion_; }
  // The member name of a module's symbol file.
  static QString memberName(const QString &moduleName, const QString &buildId);

protected:
  void writeUserHeader(FILE *file) override;
  void readUserHeader(FILE *file) override;

private:
  QString buildVersion_;
};
