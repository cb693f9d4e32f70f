#pragma once
// Applies the queued reports of the builders to the build transcript in
// the GUI thread.

#include <functional>

class BuildLog;
class ProjectElement;
class QString;

// Applies every queued event, in order, to the log (the build transcript
// when null); with pumpEvents, then lets the application process pending
// GUI events for at most 100 ms.
void processBuildLogEvents(bool pumpEvents, BuildLog *log = nullptr);
// Frees every queued record and every applied one.
void discardBuildLogEvents();
// Makes the builders' idle hooks drain the queue into the transcript.
void installBuildLogEventProcessor();
// Called when a node's build group ends, with the node and the
// configuration it was built in (the main window refreshes the node's row
// in the Project Explorer); none by default.
void setBuildGroupEndedHandler(std::function<void(ProjectElement *, const QString &)> handler);
