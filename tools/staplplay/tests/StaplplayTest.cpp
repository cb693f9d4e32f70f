// staplplay run from install/bin as a user runs it.

#include "ProgramTestSupport.h"

#include "Bookmark.h"
#include "STAPLDiagnosticParser.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace programtest;

namespace {

QString program() { return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/staplplay"); }

struct Staplplay : ::testing::Test
{
  QTemporaryDir dir;
  QString script(const char *name, const QByteArray &text)
  {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(writeFile(path, text));
    return path;
  }
};

const QByteArray identify = R"(ACTION READ = IDS;
ACTION FAIL = BAD;
PROCEDURE IDS;
  BOOLEAN id[64];
  DRSCAN 64, $0, CAPTURE id[];
  PRINT "ids ", id[];
ENDPROC;
PROCEDURE BAD;
  PRINT "failing";
  EXIT 7;
  PRINT "not reached";
ENDPROC;
)";

} // namespace

TEST_F(Staplplay, PrintsTheIdcodesOfTheGivenChain)
{
  const QString path = script("id.stapl", identify);
  const ToolRun r = run(program(), {"-chain", "0x12345677:4:0xE,0x0BADF00D:6:0x3", "-action", "READ", path});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The device nearest TDO (the last listed) shifts out first, into the low bits.
  EXPECT_TRUE(r.out.contains("\nids $123456770badf00d\n")) << r.out.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(Staplplay, ExitCodeIsTheProgramsStatus)
{
  const QString path = script("id.jam", identify);
  const ToolRun r = run(program(), {"-action", "FAIL", path});
  EXPECT_EQ(r.status, 7);
  EXPECT_TRUE(r.out.contains("failing"));
  EXPECT_FALSE(r.out.contains("not reached"));
  EXPECT_TRUE(r.err.contains("Script exited with failure code 7")) << r.err.toStdString();

  // Two actions and none chosen: nothing runs.
  const ToolRun none = run(program(), {path});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.err.contains("choose one of READ, FAIL")) << none.err.toStdString();
  EXPECT_FALSE(none.out.contains("failing"));
}

TEST_F(Staplplay, SyntaxErrorsLeadBackToTheirFileAndLine)
{
  const QString path = script("bad.stp", "ACTION A = P;\nPROCEDURE P;\n  INTEGER x;\n  x = -1;\n  y = 2;\nENDPROC;\n");
  const ToolRun r = run(program(), {path});
  EXPECT_EQ(r.status, 1);
  STAPLDiagnosticParser parser;
  QList<Bookmark> marks;
  for (const QByteArray &line : r.err.split('\n')) {
    Bookmark b;
    if (parser.parse(QString::fromLocal8Bit(line), b))
      marks << b;
  }
  ASSERT_EQ(marks.size(), 1) << r.err.toStdString();
  EXPECT_EQ(marks[0].location(), path);
  EXPECT_EQ(marks[0].line(), 4);
  EXPECT_EQ(marks[0].title(), QStringLiteral("bad expression"));
  EXPECT_TRUE(r.out.contains("Compilation failed"));
}

TEST_F(Staplplay, BadInputGivesAMessage)
{
  ToolRun r = run(program(), {dir.filePath("missing.stapl")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("missing.stapl: Can't open file for reading.")) << r.err.toStdString();

  const QString path = script("id.stapl", identify);
  r = run(program(), {"-chain", "0x1:1", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("bad chain device '0x1:1'")) << r.err.toStdString();

  r = run(program(), {"-frobnicate", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("unknown option '-frobnicate'"));

  // A script that never ends is stopped by the step limit.
  const QString loop = script("loop.stapl", "ACTION A = P;\nPROCEDURE P;\n  WHILE 1;\n  WEND;\nENDPROC;\n");
  r = run(program(), {"-steps", "10000", loop}, QString(), 30000);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("step limit of 10000 exceeded")) << r.err.toStdString();
}

TEST_F(Staplplay, InterruptCancelsTheRun)
{
  const QString loop = script("loop.stapl", "ACTION A = P;\nPROCEDURE P;\n  PRINT \"looping\";\n  WHILE 1;\n  WEND;\nENDPROC;\n");
  QProcess p;
  p.start(program(), {"-steps", "0", loop});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray out;
  while (!out.contains("looping") && p.waitForReadyRead(10000))
    out += p.readAllStandardOutput();
  ASSERT_TRUE(out.contains("looping"));
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().contains("error: Script cancelled"));
}

TEST_F(Staplplay, WideInstructionRegistersAreModelled)
{
  const QString path = script("ir.stapl", "ACTION A = P;\nPROCEDURE P;\n  BOOLEAN ir[32];\n"
                                          "  IRSCAN 32, $FFFFFFFF, CAPTURE ir[];\n  PRINT ir[];\nENDPROC;\n");
  const ToolRun r = run(program(), {"-chain", "0:32", path});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("\n$00000001\n")) << r.out.toStdString();
}
