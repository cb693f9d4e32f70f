#pragma once

#include <QString>

#include <cstdint>

class ProjectElement;

// One entry of a build plan: a node to build in a configuration with the
// build flags word, or (without a node) a barrier between steps that must
// not run in parallel; text is the progress text of an announcement step.
// A barrier that holds closing steps only (the one after a project's
// dependencies) lets the compilations after it start at once: only the
// project's closing step needs the dependencies' outputs, and it has a
// barrier of its own.
struct BuildStep
{
  ProjectElement *node = nullptr;
  QString configuration;
  uint32_t flags = 0;
  QString text;
  bool closingOnly = false;
};
