// These tests run the programs' libraries from the build tree's
// installation, as the programs do from theirs: the simulator's memory
// plug-in, the target definitions and the scripts are found (and the
// plug-in trusted) there. Set before any test runs.
#include "HostPlatform.h"

namespace {
const bool installationSet = [] {
  initInstallDirectories(MORVALEN_INSTALL_TREE "/bin/tests", 1);
  return true;
}();
} // namespace
