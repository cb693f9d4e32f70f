#pragma once
// The file type of JavaScript files: its run operation evaluates the file
// in the IDE's script system.  Only an explicit request runs it (the
// command line's script); opening a script file shows it in an editor.

#include "FileTypes.h"

class TolmWindow;

class JavaScriptFileType : public FileType
{
public:
  // Edited by default; run evaluates it.
  explicit JavaScriptFileType(TolmWindow *window);
  bool run(const Path &path, ProjectElement *element) override;
  // Reads the whole file and runs it; false (after a message) when it
  // cannot be read.
  bool open(const QString &path);

private:
  TolmWindow *window_;
};
