#pragma once

#include "BuildRecord.h"
#include "StandardProjectSystem.h"

#include <memory>
#include <pthread.h>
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
  // load in two halves: the file opened on the calling thread, then read
  // and checked (with the looks at its inputs) on a thread of its own while
  // the caller goes on.  finishLoading waits for that thread (or reads the
  // file itself when the thread has not started yet), takes the commands
  // and answers what load would have (false when nothing was started); the
  // commands and the reason are only to be touched after it.
  void startLoading();
  bool finishLoading();
  ~PlannedCommandsFile();
  // Why load refused the file ("" after a load that found it unchanged).
  const std::string &reason() const { return reason_; }

  // Writes the commands with these inputs (those read since the last load
  // added); refused (and the old file removed) when an input changed within
  // buildrecord::racyNanoseconds before startNs or cannot be trusted.
  // False when nothing was written.
  bool save(std::vector<buildrecord::ConsultedPath> inputs, int64_t startNs, const char *unsure);
  void remove();

  StandardProjectSystem::PlannedCommands commands;

private:
  std::string key_, path_, reason_;
  // Opens the file (-1 when there is none), with the buffer for it made.
  int open();
  // Reads the opened file into the buffer and checks it and its inputs.
  bool read(int fd);
  // The commands of a file read whole, into commands.
  void take();

  std::vector<buildrecord::ConsultedPath> loaded_;
  // The file's bytes and where each step's key and commands lie in them,
  // between reading and taking.
  struct Step
  {
    size_t keyAt = 0, keySize = 0, recordAt = 0, recordSize = 0;
  };
  std::string bytes_;
  std::vector<Step> steps_;
  struct Loading;
  std::shared_ptr<Loading> loading_;
#if defined(__SANITIZE_ADDRESS__)
  std::vector<pthread_t> helpers_;
#endif
  int loadingFd_ = -1;
  bool loadedWhole_ = false, taken_ = false;
};
