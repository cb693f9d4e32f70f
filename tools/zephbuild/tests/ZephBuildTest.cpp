#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

using namespace programtest;

namespace {
const QString zephbuild = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephbuild");
}

TEST(ZephBuild, UsageWithoutArguments)
{
  const ToolRun r = run(zephbuild, {});
  EXPECT_EQ(r.status, 0);
}
