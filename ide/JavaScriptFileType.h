#pragma once
// The file type of JavaScript files: opening one runs it through the IDE's
// script system.

#include "FileTypes.h"

class TolmWindow;

class JavaScriptFileType : public FileType
{
public:
  explicit JavaScriptFileType(TolmWindow *window) : FileType(QStringLiteral("JavaScript File")), window_(window) {}
  // Reads the whole file and runs it; false (after a message) when it
  // cannot be read.
  bool open(const QString &path);

private:
  TolmWindow *window_;
};
