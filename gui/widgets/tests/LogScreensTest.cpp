// Pictures of the text log, console and terminal with realistic contents,
// written into build/test/screens/ to be looked at.

#include "ConsoleWidget.h"
#include "TerminalWidget.h"
#include "TestApplication.h"
#include "TextLogWidget.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void save(QWidget &w, const QString &name) {
  w.show();
  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString path = screensDirectory() + "/" + name + ".png";
  ASSERT_TRUE(image.save(path)) << path;
}

QString colouredCompilerOutput() {
  QTemporaryDir dir;
  QFile bad(dir.filePath("bad.c"));
  bad.open(QIODevice::WriteOnly);
  bad.write("#include <stdint.h>\n\nint scale(int32_t v)\n{\n  return v * factor;\n}\n\nvoid f(void) { int x = 1.5e99; }\n");
  bad.close();
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("arm-none-eabi-gcc", {"-fdiagnostics-color=always", "-Wall", "-mcpu=cortex-m4", "-c", "bad.c"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAll());
}

TEST(LogScreens, TextLogWithCompilerOutput) {
  testApplication();
  TextLogWidget log;
  log.setFrameStyle(QFrame::Box | QFrame::Plain);
  log.resize(760, 330);
  log.append("$ arm-none-eabi-gcc -Wall -mcpu=cortex-m4 -c bad.c\n");
  log.append(colouredCompilerOutput());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QProcess ls;
  ls.setProcessEnvironment(env);
  ls.start("ls", {"--color=always", "-l", "/usr/lib/gcc/arm-none-eabi"});
  ls.waitForFinished(10000);
  log.append("$ ls -l /usr/lib/gcc/arm-none-eabi\n");
  log.append(QString::fromUtf8(ls.readAll()));
  appendBold(&log, true);
  appendForeground(&log, 2);
  log.append("Build finished: 1 error, 2 warnings");
  appendForeground(&log, 0);
  appendBold(&log, false);
  log.setSelection({1, 0}, {1, 6});
  log.setFocus();
  save(log, "text-log");
}

TEST(LogScreens, ConsoleWithHistory) {
  testApplication();
  ConsoleWidget console;
  console.resize(520, 200);
  console.append("Target connected: STM32F407VG (Cortex-M4, 1024 KB flash)\n");
  for (const char *line : {"reset", "load blinky.elf", "go"}) {
    console.startInput("> ");
    QTest::keyClicks(&console, line);
    QTest::keyClick(&console, Qt::Key_Return);
    console.append(QString("ok: %1\n").arg(line));
  }
  console.startInput("> ");
  QTest::keyClicks(&console, "print SystemCoreClock");
  console.setFocus();
  save(console, "console-widget");
}

class ScriptedPeer : public TerminalWidgetIOInterface {
public:
  QByteArray incoming;
  bool open(const QString &) override { return true; }
  void close() override {}
  int read() override {
    if (incoming.isEmpty())
      return -1;
    const int c = static_cast<unsigned char>(incoming.at(0));
    incoming.remove(0, 1);
    return c;
  }
  int write(int) override { return 1; }
};

TEST(LogScreens, SerialTerminal) {
  testApplication();
  ScriptedPeer peer;
  peer.incoming = "\r\nU-Boot SPL 2023.01 (Jan 10 2025)\r\nDRAM:  512 MiB\r\n"
                  "Loading \033[1;32mkernel\033[0m ... \033[33m45%\033[0m\r\033[2KLoading \033[1;32mkernel\033[0m ... done\r\n"
                  "\033[31mwarning:\033[0m no ethernet found\r\n=> ";
  TerminalWidget term;
  term.setIO(&peer);
  term.setCarriageReturnIsNewline(false);
  term.resize(560, 180);
  term.openConnection("/dev/ttyUSB0");
  for (int i = 0; i < 5; ++i)
    term.poll();
  term.setFocus();
  save(term, "terminal-widget");
}

} // namespace

#include "ColorGrid.h"
#include "ColorPushButton.h"
#include "ColorToolButton.h"
#include "PaletteStrip.h"

#include <QGridLayout>
#include <QLabel>

namespace {

TEST(PickerScreens, ColourButtonsGridAndPalette) {
  testApplication();
  QWidget page;
  auto *grid = new QGridLayout(&page);
  const char *styles[] = {"Keyword", "Comment", "String", "Preprocessor"};
  const QColor fore[] = {QColor(0, 0, 128), QColor(0, 128, 0), QColor(153, 51, 0), QColor()};
  const QColor back[] = {QColor(), QColor(255, 255, 153), QColor(), QColor(204, 255, 255)};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(styles[i]), i, 0);
    auto *f = new ColorToolButton(fore[i]);
    f->resize(31, 20);
    grid->addWidget(f, i, 1);
    grid->addWidget(new ColorToolButton(back[i]), i, 2);
  }
  grid->addWidget(new QLabel("Dialog button"), 4, 0);
  grid->addWidget(new ColorPushButton(QColor(51, 102, 255)), 4, 1, 1, 2);
  auto *colours = new ColorGrid;
  colours->setMargin(5);
  colours->setColor(QColor(255, 0, 0));
  grid->addWidget(colours, 0, 3, 5, 1);
  auto *strip = new PaletteStrip(nullptr, "flags", 0, true);
  grid->addWidget(strip, 0, 4, 5, 1);
  save(page, "colour-pickers");
}

} // namespace
