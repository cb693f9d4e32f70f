#pragma once

class ProjectElement;

// Asked when a solution file cannot be written: true means write again.
// The explorer's implementation shows the question (Ignore, Overwrite,
// Cancel) and sets ignored when the user chose to go on without saving.
class ProjectWindowProjectFileSaveErrorHandler
{
public:
  virtual ~ProjectWindowProjectFileSaveErrorHandler();
  virtual bool saveFailed(ProjectElement *solution) = 0;

  bool ignored = false;
};
