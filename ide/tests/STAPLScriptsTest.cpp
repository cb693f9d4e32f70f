// STAPL scripts run from the IDE: the "STAPL Script" pane of the output
// window, its error rows leading back to the script's lines, and scripts
// played on a software JTAG chain.

#include "ARMSarnelEnvironmentSettings.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "LocationOpener.h"
#include "OutputWindow.h"
#include "STAPLPlayer.h"
#include "STAPLScripts.h"
#include "SoftwareTAPChain.h"
#include "TolmLabel.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Runs STAPL scripts through a real main window and checks what reaches the output pane. The
// fixture builds the window from the installed GUI description, with settings that are not saved,
// and replaces two of its outlets: places to show go to a recorder, and message boxes are answered
// at once with their text kept. Tests write scripts into a temporary directory, start them through
// the file type entry, the window or the runner, then read the runner's log. The log pointer stays
// null until a run has started, so tests check it before use.
class LocationRecorder : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b;
    return true;
  }
  QList<Bookmark> opened;
};

// Returns void because ASSERT_TRUE needs that. The QFile destructor flushes and closes, so the
// whole text is on disk when a test goes on to run the path.
void writeText(const QString &path, const QByteArray &text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Reads the IDCODE of the one device of the chain.
const QByteArray kIdentify = "ACTION IDENTIFY = READ_ID;\n"
                             "PROCEDURE READ_ID;\n"
                             "  BOOLEAN id[32];\n"
                             "  IRSCAN 4, $E;\n"
                             "  DRSCAN 32, $00000000, CAPTURE id[];\n"
                             "  PRINT \"idcode: \", id[];\n"
                             "ENDPROC;\n";

// An undeclared variable on line 12.
const QByteArray kBroken = "ACTION RUN = MAIN;\n"
                           "' line 2\n"
                           "' line 3\n"
                           "' line 4\n"
                           "' line 5\n"
                           "' line 6\n"
                           "' line 7\n"
                           "PROCEDURE MAIN;\n"
                           "  INTEGER a;\n"
                           "  a = 1;\n"
                           "  a = a + 1;\n"
                           "  b = a;\n"
                           "ENDPROC;\n";

class STAPLScripts : public ::testing::Test
{
protected:
  // The user directory is redirected before the settings object is made, so that the settings are
  // defined against the temporary directory. If the GUI description fails to load, SetUp ends
  // there with window_ still null.
  void SetUp() override
  {
    testApplication();
    // The root directory is static state shared by the whole process, so the old value is kept for
    // TearDown to put back.
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setLocationOpener(&opener_);
    // Each box is recorded as "title | body" and answered with 1, so no test waits for a user. The
    // lambda holds this fixture, which is why TearDown has to take it out again.
    previousAnswerer_ = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes << box.windowTitle() + " | " + box.bodyLabel()->text();
      return 1;
    });
  }
  // Undoes SetUp in reverse: the window goes while the settings, builder_ and opener_ it was set
  // up with still exist, and the root directory is restored last.
  void TearDown() override
  {
    TolmMessageBox::setAnswerer(previousAnswerer_);
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  QString script(const char *name, const QByteArray &text)
  {
    const QString path = root_.filePath(name);
    writeText(path, text);
    return path;
  }

  QTemporaryDir root_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  LocationRecorder opener_;
  TolmMessageBox::Answerer previousAnswerer_;
  QStringList boxes;
};
} // namespace

TEST_F(STAPLScripts, EachExtensionIsAScriptFileTypeThatRunsOnTheChain)
{
  // One device: 4 and 0xE match the script's IRSCAN 4, $E, and 0x4BA00477 is the value the script
  // has to print.
  SoftwareTAPChain chain({SoftwareTAPDevice(4, 0x4BA00477, 0xE)});
  // The lambda refers to the local chain and hands its address to the player, so scripts may run
  // only while this test body is active.
  window_->staplRunner()->setPlayerSetup([&](STAPLPlayer &player) { player.setJTAGInterface(&chain); });
  for (const char *name : {"identify.jam", "identify.stapl", "identify.stp"}) {
    const QString path = script(name, kIdentify);
    // The cast gives null both for an unknown extension and for an entry of another type, so one
    // check covers both.
    auto *type = dynamic_cast<STAPLScriptFileTypeEntry *>(window_->fileTypes().fileType(path));
    ASSERT_NE(type, nullptr) << name;
    ASSERT_TRUE(type->run(path)) << name;
    BuildLog *log = window_->staplRunner()->log();
    ASSERT_NE(log, nullptr);
    // The IDCODE of the device, LSB first in the captured bits, as the
    // player prints a BOOLEAN array: its hexadecimal value.
    EXPECT_TRUE(log->textLog()->text().contains("idcode: $4BA00477", Qt::CaseInsensitive))
        << log->textLog()->text();
    EXPECT_EQ(log->resultCount(), 0) << log->textLog()->text();
  }
  // This file is never written: the lookup goes by name, and a longer extension that merely begins
  // with jam must not match.
  EXPECT_EQ(window_->fileTypes().fileType(root_.filePath("identify.jamx")), nullptr);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n");
}

TEST_F(STAPLScripts, AnErrorRowLeadsToItsLineAndASecondRunClearsTheFirst)
{
  const QString path = script("broken.stapl", kBroken);
  window_->runScript(path, QString::fromLatin1(kBroken));
  BuildLog *log = window_->staplRunner()->log();
  ASSERT_NE(log, nullptr);
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->findLog("STAPL Script"), log);
  EXPECT_TRUE(output->isCurrentLog("STAPL Script"));
  // Guards first() below, which must not be called on an empty list.
  ASSERT_GE(log->resultCount(), 1) << log->textLog()->text();
  const Bookmark first = log->results().first().bookmark;
  EXPECT_EQ(first.kind(), Bookmark::Error);
  EXPECT_EQ(first.location(), path);
  // Counted from one in kBroken: ACTION is 1, the comments 2 to 7, PROCEDURE 8, INTEGER 9, the two
  // assignments to a 10 and 11, so b = a is 12.
  EXPECT_EQ(first.line(), 12);
  // Kept for the second run: if old rows were not cleared, one row would become two.
  const int firstCount = log->resultCount();
  // Detached from the main window, the pane can be sized and pictured alone; processEvents lets it
  // lay out and paint before the grab.
  output->setParent(nullptr);
  output->setFloating(true);
  output->resize(900, 300);
  output->show();
  QApplication::processEvents();
  output->grab().save(screensDirectory() + "/stapl-script-log.png");

  // Locating row 0 has to arrive at the recorder given to the window in SetUp, with the same path
  // and line as the row's bookmark.
  log->locate(0);
  ASSERT_FALSE(opener_.opened.isEmpty());
  EXPECT_EQ(opener_.opened.last().location(), path);
  EXPECT_EQ(opener_.opened.last().line(), 12);

  // The same script again: the pane is the same one, holding this run's
  // rows only.
  window_->staplRunner()->runFile(path);
  EXPECT_EQ(window_->staplRunner()->log(), log);
  EXPECT_EQ(log->resultCount(), firstCount);
  EXPECT_EQ(output->findLog("STAPL Script"), log);
}

TEST_F(STAPLScripts, AFileThatCannotBeReadOnlyShowsTheBox)
{
  const QString missing = root_.filePath("missing.stp");
  // The type is found from the name alone, so a file that does not exist still gets an entry, and
  // the failure comes from run.
  auto *type = dynamic_cast<STAPLScriptFileTypeEntry *>(window_->fileTypes().fileType(missing));
  ASSERT_NE(type, nullptr);
  EXPECT_FALSE(type->run(missing));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().endsWith(missing + "\n\nCan't open file for reading.")) << boxes.first();
  EXPECT_EQ(window_->staplRunner()->log(), nullptr) << "no pane for a run that never started";

  // With a pane from an earlier run, its rows stay.
  const QString path = script("broken.jam", kBroken);
  // True means that the run started, not that the script succeeded: this one has an error and
  // still returns true.
  ASSERT_TRUE(type->run(path));
  const int rows = window_->staplRunner()->log()->resultCount();
  ASSERT_GE(rows, 1);
  EXPECT_FALSE(type->run(missing));
  EXPECT_EQ(window_->staplRunner()->log()->resultCount(), rows);
}

TEST_F(STAPLScripts, WithoutAConnectionTheRunSaysSo)
{
  // No player setup is given here, so the player has no chain to scan. The script itself is the
  // one that succeeds in the first test.
  const QString path = script("identify.stapl", kIdentify);
  window_->runScript(path, QString::fromLatin1(kIdentify));
  BuildLog *log = window_->staplRunner()->log();
  ASSERT_NE(log, nullptr);
  QStringList errors;
  // Only error rows count, and they are joined so that the message may stand in any of them.
  for (const BuildLog::Result &result : log->results())
    if (result.bookmark.kind() == Bookmark::Error)
      errors << result.bookmark.title();
  EXPECT_TRUE(errors.join("\n").contains("No JTAG interface connected")) << log->textLog()->text();
}
