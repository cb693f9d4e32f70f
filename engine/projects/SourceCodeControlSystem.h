#pragma once

#include <QString>

// What the project model asks of the source-control provider.
class SourceCodeControlSystem
{
public:
  virtual ~SourceCodeControlSystem();
  // Writes that revision of the file to the target file.
  virtual bool fetch(const QString &fileReference, const QString &revision,
                     const QString &targetFile) = 0;
  // Marks the file's merge as resolved.
  virtual bool resolved(const QString &fileReference, const QString &revision) = 0;
};
