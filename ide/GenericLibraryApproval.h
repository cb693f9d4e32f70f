#pragma once
// The user's say on a library a target names from outside the installation
// and the user's own directories (a generic debug library in a target
// definition or a downloaded package, a project's memory simulation for the
// simulator): the IDE asks before the library is loaded into it.

class QWidget;

// Asks with a question box over `parent` from now on; a "No" (or closing
// the box) leaves the library unloaded.
void installGenericLibraryApproval(QWidget *parent);
// Stops asking: such libraries are refused again.
void removeGenericLibraryApproval();
