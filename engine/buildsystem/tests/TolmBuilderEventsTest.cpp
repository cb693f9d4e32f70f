// The GUI events a build processes while it waits for a command: a command
// that an event handler runs from there does not process events again
// inside it.
#include "BuildLogEventQueue.h"
#include "Process.h"
#include "TolmBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Makes a file at its first idle call, after the builder's own idle.
class FlagBuilder : public TolmBuilder
{
public:
  explicit FlagBuilder(const QString &flag) : TolmBuilder(1, nullptr), flag_(flag) {}
  void idle() override
  {
    ++idles;
    TolmBuilder::idle();
    QFile file(flag_);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
      file.close();
  }
  int idles = 0;

private:
  QString flag_;
};

// A command that ends once the file exists: its builder's idle runs at least once.
QStringList waitFor(const QString &flag)
{
  return {"sh", "-c", "while [ ! -e '" + flag + "' ]; do sleep 0.02; done"};
}

QTemporaryDir *directory = nullptr;
int depth = 0, deepest = 0, calls = 0, nestedIdles = 0;

// The IDE's event pump: one of its events runs a command of its own.
void pumpWithACommand(bool)
{
  ++calls;
  ++depth;
  deepest = std::max(deepest, depth);
  EXPECT_TRUE(Process::pumpingEvents());
  if (calls == 1) {
    FlagBuilder nested(directory->filePath("inner"));
    nested.runCommand(directory->path(), waitFor(directory->filePath("inner")), QString());
    nestedIdles = nested.idles;
  }
  --depth;
}

} // namespace

TEST(TolmBuilderEvents, ACommandRunFromAnEventDoesNotProcessEventsAgain)
{
  BuildLogEventQueue::global().discard();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  directory = &dir;
  TolmBuilder::setEventProcessor(&pumpWithACommand);
  FlagBuilder outer(dir.filePath("outer"));
  outer.runCommand(dir.path(), waitFor(dir.filePath("outer")), QString());
  TolmBuilder::setEventProcessor(nullptr);
  directory = nullptr;
  BuildLogEventQueue::global().discard();

  EXPECT_GE(outer.idles, 1);
  EXPECT_GE(calls, 1);
  EXPECT_GE(nestedIdles, 1) << "the nested command never waited";
  EXPECT_EQ(deepest, 1) << "the events were processed again from the nested command's wait";
  EXPECT_FALSE(Process::pumpingEvents());
  // Outside any poll the pump is free again.
  {
    Process::EventPumpGuard first;
    EXPECT_TRUE(first.entered());
    Process::EventPumpGuard second;
    EXPECT_FALSE(second.entered());
  }
  EXPECT_FALSE(Process::pumpingEvents());
}
