#pragma once

#include <QString>

#include <cstdint>

class ProjectElement;

// One entry of a build plan: a node to build in a configuration with the
// build flags word, or (without a node) a barrier between steps that must
// not run in parallel; text is the progress text of an announcement step.
struct BuildStep
{
  ProjectElement *node = nullptr;
  QString configuration;
  uint32_t flags = 0;
  QString text;
};
