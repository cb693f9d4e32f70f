#pragma once

class TolmWindow;

// The IDE from its command line to the end of its event loop.  Returns the
// exit status.  window receives the main window (null when start-up ended
// before it existed) so that the caller can honour a restart request.
int ideMain(int argc, char **argv, TolmWindow **window);
