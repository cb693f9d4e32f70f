// What the generic test library was asked, for the tests that load it:
// the library exports `genericTestState` answering its one state record.
#ifndef MORVALEN_GENERICTESTSTATE_H
#define MORVALEN_GENERICTESTSTATE_H

#include <cstdint>
#include <string>
#include <vector>

class CortexMDebugModel;

struct GenericTestState
{
  CortexMDebugModel *model = nullptr;
  int allocations = 0;
  int opened = 0;
  int useSWD = -1;
  std::string openParameter;
  int coreCode = -1;
  int littleEndian = -1;
  std::vector<int> programLengths;
  std::vector<int> programLast;
  // The KWN console: what the target sends up, what came down.
  std::string kwnUp;
  std::string kwnDown;
  // readKWN answers more bytes than it was asked for (a faulty library).
  bool kwnOverstates = false;
  int kwnAsked = 0;
  std::vector<std::string> definedProperties;
};

typedef GenericTestState *(*GenericTestStateFunction)();

#endif
