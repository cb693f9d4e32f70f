#pragma once

#include <QString>

// Asked by the solution reader with the path of a solution file that does
// not exist; true means the file exists now and reading goes on.
class ProjectFileNotFoundErrorHandler
{
public:
  virtual ~ProjectFileNotFoundErrorHandler();
  virtual bool fileNotFound(const QString &path) = 0;
};
