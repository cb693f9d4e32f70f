#pragma once
// Applies the queued reports of the builders to the build transcript in
// the GUI thread.

class BuildLog;

// Applies every queued event, in order, to the log (the build transcript
// when null); with pumpEvents, then lets the application process pending
// GUI events for at most 100 ms.
void processBuildLogEvents(bool pumpEvents, BuildLog *log = nullptr);
// Frees every queued record and every applied one.
void discardBuildLogEvents();
// Makes the builders' idle hooks drain the queue into the transcript.
void installBuildLogEventProcessor();
