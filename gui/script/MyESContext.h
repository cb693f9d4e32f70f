#pragma once
// The contexts of IDE scripts. MyESContext: the script system's, which lets
// Qt process events between instructions when asked and stops on the
// system's stop request. MyESContext2: the JavaScript console's, which
// processes events every eleventh instruction and runs while its console
// lets it.

#include "ESContext.h"

#include <functional>

class MyESContext : public ESContext {
public:
  MyESContext(bool processEvents, std::function<bool()> stopRequested)
      : processEvents(processEvents), stopRequested(std::move(stopRequested)) {}
  bool keepRunning() override;
  bool processEvents;

private:
  std::function<bool()> stopRequested;
};

class MyESContext2 : public ESContext {
public:
  bool keepRunning() override;
  int calls = 0;
  // Inputs running in this context (an input typed while another runs
  // nests in it); the code runs while stop has not been asked.
  int running = 0;
  bool stopping = false;
};
