/*
 * Gives the handler interface's virtual destructor its one out-of-line definition.
 */
#include "TemplateNotFoundErrorHandler.h"

TemplateNotFoundErrorHandler::~TemplateNotFoundErrorHandler() = default;
