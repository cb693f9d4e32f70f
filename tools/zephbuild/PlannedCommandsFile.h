#pragma once

#include "BuildRecord.h"
#include "StandardProjectSystem.h"

#include <string>
#include <vector>

// The commands the engine planned for each step of a command line, kept in
// the records' directory beside the records with everything the planning
// read: the command line, working directory and environment, the engine's
// own files (its key), and the status of every path looked at while the
// solution was loaded and the steps were planned.  While all of it is as it
// was, a build takes the steps' commands from here instead of planning
// them again; the up-to-date checks still run as ever.
class PlannedCommandsFile
{
public:
  // For the engine started with these arguments and environment; installed
  // in install.  No file (and so no reuse) when no key can be made.
  PlannedCommandsFile(int argc, char **argv, char **environment, const std::string &install);

  // Reads the file and looks at every input it lists (as the build's own
  // looks, which its record holds); true when the file is
  // whole, of this key, and every input shows the status it showed then.
  // The commands are then in commands.records, with reuse set.
  bool load();
  // Why load refused the file ("" after a load that found it unchanged).
  const std::string &reason() const { return reason_; }

  // Writes the commands with these inputs (those read since the last load
  // added); refused (and the old file removed) when an input changed within
  // racyNanoseconds before startNs or cannot be trusted.  False when
  // nothing was written.
  bool save(std::vector<buildrecord::ConsultedPath> inputs, int64_t startNs, const char *unsure);
  void remove();

  StandardProjectSystem::PlannedCommands commands;
  static const int64_t racyNanoseconds = 2000000000;

private:
  std::string key_, path_, reason_;
  std::vector<buildrecord::ConsultedPath> loaded_;
};
