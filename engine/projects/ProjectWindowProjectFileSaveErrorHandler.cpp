/*
 * Gives the abstract handler's virtual destructor its one out-of-line definition.
 */
#include "ProjectWindowProjectFileSaveErrorHandler.h"

ProjectWindowProjectFileSaveErrorHandler::~ProjectWindowProjectFileSaveErrorHandler() = default;
