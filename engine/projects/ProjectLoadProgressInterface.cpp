/*
 * Gives the progress interface's virtual destructor its one out-of-line definition.
 */
#include "ProjectLoadProgressInterface.h"

ProjectLoadProgressInterface::~ProjectLoadProgressInterface() = default;
