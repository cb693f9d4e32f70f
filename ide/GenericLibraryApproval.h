#pragma once
// The user's say on a generic debug library named from outside the
// installation and the user's own directories (a target definition, a
// downloaded package): the IDE asks before the library is loaded into it.

class QWidget;

// Asks with a question box over `parent` from now on; a "No" (or closing
// the box) leaves the library unloaded.
void installGenericLibraryApproval(QWidget *parent);
// Stops asking: such libraries are refused again.
void removeGenericLibraryApproval();
