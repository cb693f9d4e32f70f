/*
 * Gives the handler interface's virtual destructor its one out-of-line definition.
 */
#include "ProjectFileNotFoundErrorHandler.h"

ProjectFileNotFoundErrorHandler::~ProjectFileNotFoundErrorHandler() = default;
