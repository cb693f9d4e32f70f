// Assembles small instruction sequences with arm-none-eabi-as for the
// simulator's instruction tests.
#ifndef MORVALEN_SIMULATORASSEMBLER_H
#define MORVALEN_SIMULATORASSEMBLER_H

#include <string>

namespace simtest {

// The bytes of `source` assembled with `flags` (such as
// "-march=armv7-m -mthumb"); empty with `error` set when it fails.
std::string assemble(const std::string &source, const std::string &flags, std::string &error);

} // namespace simtest

#endif
