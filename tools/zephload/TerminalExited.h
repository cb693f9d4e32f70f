#pragma once

// Thrown out of a wait of the target interface when the console of a served
// or debugged program has ended (the program exited, Debug.quit() was
// called, or the connection was lost); the console phase ends with it.
class TerminalExited
{
};
