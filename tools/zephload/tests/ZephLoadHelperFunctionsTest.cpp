// What zephload's helper functions answer a target interface: progress and
// messages as -quiet and -verbose ask, and console input copied into the
// target's buffer within its size.
#include "TextProgressBar.h"
#include "TextTargetIOServerTerminal.h"
#include "ZephLoadProjectTargetInterfaceHelperFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string written(FILE *stream)
{
  std::fflush(stream);
  std::string text;
  std::rewind(stream);
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
    text.append(buffer, n);
  return text;
}

TEST(ZephLoadHelperFunctions, QuietAndVerboseDecideWhatIsPrinted)
{
  struct Case
  {
    bool quiet, verbose;
    bool progress, message;
  };
  const Case cases[] = {
      {false, false, true, false},
      {false, true, true, true},
      {true, false, false, false},
      {true, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.quiet) + std::to_string(c.verbose));
    FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
      ZephLoadProjectTargetInterfaceHelperFunctions helper(new TextProgressBar(80, stream));
      helper.setOutputMode(c.quiet, c.verbose);
      helper.progress(0, 100, "Programming", "bytes", false);
      helper.progress(50, -1, nullptr, nullptr, false);
      const std::string afterProgress = written(stream);
      EXPECT_EQ(afterProgress.find("Programming") != std::string::npos, c.progress) << afterProgress;
      helper.message(QStringLiteral("Connected to the target"));
      const std::string afterMessage = written(stream);
      EXPECT_EQ(afterMessage.find("Connected to the target") != std::string::npos, c.message) << afterMessage;
    }
    std::fclose(stream);
  }
}

TEST(ZephLoadHelperFunctions, ConsoleInputStaysWithinTheBuffer)
{
  TextTargetIOServerTerminal terminal({QString()});
  for (char c : std::string("abcdefgh"))
    terminal.handleKey(static_cast<unsigned char>(c));
  char buffer[16];
  std::memset(buffer, 'Z', sizeof buffer);
  std::strcpy(buffer, "");
  // Room for three characters and the terminator: the rest waits.
  char *end = ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(&terminal, buffer, 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(end, buffer + 3);
  EXPECT_EQ(buffer[4], 'Z') << "nothing written past the size";
  end = ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(&terminal, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "defgh");
  EXPECT_EQ(end, buffer + 5);
  // A size of one holds only the terminator; no console gives an empty line.
  terminal.handleKey('x');
  ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(&terminal, buffer, 1);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(terminal.hasInput());
  std::strcpy(buffer, "prompt> ");
  ZephLoadProjectTargetInterfaceHelperFunctions::readConsoleLine(nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

} // namespace
