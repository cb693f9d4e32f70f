/*
 * Turns assembly text into the raw bytes of its .text section by way of temporary files, running
 * the assembler and objcopy through the shell; the files are removed on success and failure alike.
 */
#include "SimulatorAssembler.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SimulatorProgramRunner.h"

namespace simtest {

std::string assemble(const std::string &source, const std::string &flags, std::string &error)
{
  static std::atomic<int> counter{0};
  // The process id separates test processes running in parallel, the atomic counter the calls
  // within one.
  const std::string base = ::testing::TempDir() + "/simasm_" + std::to_string(getpid()) + "_" +
                           std::to_string(counter++);
  {
    std::ofstream out(base + ".s");
    out << "\t.syntax unified\n\t.text\n" << source << "\n";
  }
  int status = 0;
  // The && skips objcopy after a failed assembly, so status reports a failure of either.
  const std::string log = runCommand("arm-none-eabi-as " + flags + " -o " + shellWord(base + ".o") + " " +
                                         shellWord(base + ".s") + " 2>&1 && arm-none-eabi-objcopy -O binary -j .text " +
                                         shellWord(base + ".o") + " " + shellWord(base + ".bin") + " 2>&1",
                                     status);
  std::string bytes;
  if (status != 0)
    error = "arm-none-eabi-as failed (the assembler is needed for this test): " + log;
  else
    bytes = readFile(base + ".bin");
  std::remove((base + ".s").c_str());
  std::remove((base + ".o").c_str());
  std::remove((base + ".bin").c_str());
  return bytes;
}

} // namespace simtest
