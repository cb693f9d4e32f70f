// Every environment option the IDE defines is read by the running IDE: at
// start-up (up to showing its main window) or by a setting-changed handler
// when the option is written.  The IDE's own start-up runs in the witness
// program, which records each option read through the settings and writes
// every defined option once the window is up.  An option defined without a
// reader (one shown in Tools > Options and saved, with no effect) fails.
#include "IdeTestSupport.h"

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Options whose effect is still to be built, each read by nothing in the
// running IDE yet.  Keep this list exact: the test fails both for an option
// without a reader that is missing here and for one listed here that the
// IDE now reads, so that a finished option leaves the list.
const char *const stillWithoutReader[] = {
  nullptr,
};

} // namespace

TEST(OptionReaders, EveryDefinedOptionIsReadByTheRunningIde)
{
  testApplication();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                     {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Never"},
                                     home.path(),
                                     {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                                      "MORVALEN_TRACE_OPTION_READS=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1"},
                                     240000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  ASSERT_EQ(r.status, 0) << r.output.toStdString();
  QStringList defined;
  QSet<QString> read;
  for (const QString &line : r.output.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("defined ")))
      defined << line.mid(8);
    else if (line.startsWith(QLatin1String("read ")))
      read.insert(line.mid(5));
  }
  // The settings' own option table is far larger than this; a run that
  // printed nothing is no check.
  ASSERT_GT(defined.size(), 200) << r.output.toStdString();
  QSet<QString> expected;
  for (const char *key : stillWithoutReader)
    if (key)
      expected.insert(QString::fromLatin1(key));
  QStringList unreadNotListed, listedButRead, listedButUndefined;
  for (const QString &key : defined)
    if (!read.contains(key) && !expected.contains(key))
      unreadNotListed << key;
  for (const QString &key : expected) {
    if (!defined.contains(key))
      listedButUndefined << key;
    else if (read.contains(key))
      listedButRead << key;
  }
  unreadNotListed.sort();
  listedButRead.sort();
  listedButUndefined.sort();
  EXPECT_TRUE(unreadNotListed.isEmpty()) << "defined, never read:\n  "
                                         << unreadNotListed.join("\n  ").toStdString();
  EXPECT_TRUE(listedButRead.isEmpty()) << "listed as without reader, but read:\n  "
                                       << listedButRead.join("\n  ").toStdString();
  EXPECT_TRUE(listedButUndefined.isEmpty()) << "listed, but not defined:\n  "
                                            << listedButUndefined.join("\n  ").toStdString();
}
