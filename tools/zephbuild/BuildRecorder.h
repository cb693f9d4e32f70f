#pragma once

#include "BuildRecord.h"

#include <functional>
#include <string>
#include <vector>

// The build engine's side of the records of unchanged builds.  From the
// start of the process the engine's program watches the C library's file
// functions (for every library in it) and notes each path looked at with
// its status before the look, watches everything that writes files or
// starts programs, and keeps what goes to standard output and error.
// finish writes the record of a build that was found up to date, or
// removes the record of this command line.
namespace BuildRecorder {

// Called first in main, with the arguments and environment as given.
void start(int argc, char **argv);
// When start was called, in nanoseconds of the real-time clock.
int64_t startTime();
// notRecordable is the engine's own reason against a record (not a plain
// build that ran nothing and answered 0, a macro that read the clock), or
// null.  Flushes the standard streams first.
void finish(const char *notRecordable, int exitStatus);
// Why the last finish wrote no record; empty when it wrote one.
std::string reason();
// Runs work unwatched: what it reads is not noted and what it writes does
// not keep the build from being recorded.  For a cache that only stands in
// for files whose status is looked at (and so noted) anyway.
void unwatched(const std::function<void()> &work);

// The inputs of the planning: the paths looked at by the calling thread
// while it collects, each with its status at the first look, whatever
// becomes of the record.  The thread that calls start collects from then
// on; collectInputs turns it on or off for the calling thread.
void collectInputs(bool on);
// Notes the files the dynamic loader and the C library read on their own
// (the libraries of the engine among them) as inputs.
void collectSystemFiles();
// The inputs so far; unsure is set to why they cannot be trusted to show
// every change (a look at the process file system, a path relative to an
// unknown directory, a file changed between two looks), else null.
std::vector<buildrecord::ConsultedPath> inputs(const char *&unsure);

} // namespace BuildRecorder
