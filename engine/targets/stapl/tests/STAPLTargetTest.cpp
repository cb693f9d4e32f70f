// The player on a connected target interface, and the STAPL script file type.

#include "STAPLPlayer.h"
#include "STAPLScriptFileType.h"
#include "STAPLTextLog.h"
#include "TapChainModel.h"
#include "TargetTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

const char *const script = "ACTION A = P;\nPROCEDURE P;\n  BOOLEAN id[32];\n  DRSCAN 32, $0, CAPTURE id[];\n"
                           "  PRINT \"id \", id[];\nENDPROC;\n";

std::vector<TapDevice> oneDevice() { return {TapDevice(4, 0x4BA00477, 0xE)}; }

} // namespace

TEST(STAPLTarget, RunsOnTheConnectedTargetsChain)
{
  RecordingHelper helper;
  FakeMemory ram(0x20000000, 0x1000);
  TapChainTarget target(&helper, &ram, oneDevice());
  STAPLTextLog log;
  STAPLPlayer player;
  player.setLog(&log);
  player.setTarget(&target);
  ASSERT_EQ(player.run("/s.stapl", script), 0) << player.failure().toStdString();
  EXPECT_TRUE(log.lines.contains("id $4ba00477")) << log.lines.join("\n").toStdString();

  target.connected = false;
  EXPECT_EQ(player.run("/s.stapl", script), STAPLPlayer::failed);
  EXPECT_EQ(player.failure(), QStringLiteral("No JTAG interface connected"));

  // A target without JTAG operations.
  FakeTarget plain(&helper, &ram);
  player.setTarget(&plain);
  EXPECT_EQ(player.run("/s.stapl", script), STAPLPlayer::failed);
  EXPECT_EQ(player.failure(), QStringLiteral("Target interface doesn't support STAPL execution"));
}

TEST(STAPLScriptFile, PlaysTheFileOrShowsWhyNot)
{
  EXPECT_EQ(STAPLScriptFileType::extensions(), (QStringList{"jam", "stapl", "stp"}));
  EXPECT_TRUE(STAPLScriptFileType::isScript("/a/b.jam"));
  EXPECT_TRUE(STAPLScriptFileType::isScript("b.stp"));
  EXPECT_FALSE(STAPLScriptFileType::isScript("b.stapl.txt"));
  EXPECT_FALSE(STAPLScriptFileType::isScript("b.svf"));

  QTemporaryDir dir;
  SoftwareTAPChain chain(oneDevice());
  STAPLTextLog log;
  STAPLScriptFileType type;
  QString heading, text;
  type.preparePlayer = [&](STAPLPlayer &p) {
    p.setLog(&log);
    p.setJTAGInterface(&chain);
  };
  type.showOpenError = [&](const QString &h, const QString &t) {
    heading = h;
    text = t;
  };
  const QString missing = dir.filePath("missing.stapl");
  EXPECT_FALSE(type.run(missing));
  EXPECT_EQ(heading, QStringLiteral("Can't open file"));
  EXPECT_EQ(text, missing + QStringLiteral("\n\nCan't open file for reading."));
  EXPECT_TRUE(log.lines.isEmpty());

  // The file is 8-bit text: a byte above 127 is that Latin-1 character.
  const QString path = dir.filePath("s.stapl");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ACTION A = P;\r\nPROCEDURE P;\r\n  PRINT \"caf\xe9\";\r\n  EXIT 2;\r\nENDPROC;\r\n");
  f.close();
  int code = 0;
  EXPECT_TRUE(type.run(path, &code));
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(log.lines.contains(QStringLiteral("caf\u00e9"))) << log.lines.join("\n").toStdString();
}
