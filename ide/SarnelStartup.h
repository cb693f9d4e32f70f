#pragma once

class TolmWindow;

// The IDE from its command line to the end of its event loop.  Returns the
// exit status.  window receives the main window (null when start-up ended
// before it existed) so that the caller can honour a restart request.
int ideMain(int argc, char **argv, TolmWindow **window);

// Puts the file layer's questions (replace an existing file, create a
// missing directory) to the user in the IDE's message box.
void installFileQuestions();
