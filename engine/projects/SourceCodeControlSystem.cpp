/*
 * Defines the destructor of the source-control interface outside its header.
 */
#include "SourceCodeControlSystem.h"

SourceCodeControlSystem::~SourceCodeControlSystem() = default;
