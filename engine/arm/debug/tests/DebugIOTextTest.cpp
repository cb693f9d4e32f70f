// Console text beyond ASCII through the debugger's debug-operation traps on
// the simulator target: a program built with arm-none-eabi-gcc during the
// run reads typed lines in German, Greek, CJK and emoji and echoes them,
// gets a non-ASCII argument naming a host file, and writes a text one byte
// per request.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMElfDwarfFiles.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ElfDwarfFile.h"
#include "SarnelARMDebugger.h"
#include "TargetIOServer.h"
#include "TargetIOServerTestSupport.h"
#include "TargetTestSupport.h"

namespace
{

class CortexM3 : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
  QString coreTypeName(int type) override { return type == 16 ? QStringLiteral("Cortex-M3") : QString(); }
};

// Builds the text program for the Cortex-M3 with the target run-time
// library; an empty path when the cross compiler is missing or fails.
QString buildTextProgram(const QString &directory, QString &log)
{
  const QString gcc = QStringLiteral(ARMDEBUG_ARM_GCC);
  if (gcc.isEmpty())
    return QString();
  const QString root = QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/../../../../..");
  const QString library = root + QStringLiteral("/resources/targets/debugio");
  const QString debugio = QStringLiteral(DEBUGIO_SOURCES_DIR);
  const QString output = directory + QStringLiteral("/text_program.elf");
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(gcc, {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-O2"),
                      QStringLiteral("-g"), QStringLiteral("-nostartfiles"), QStringLiteral("--specs=nano.specs"),
                      QStringLiteral("-I"), library, QStringLiteral("-T"), debugio + QStringLiteral("/debugio.ld"),
                      QStringLiteral("-o"), output, library + QStringLiteral("/debugio.c"),
                      debugio + QStringLiteral("/debugio_startup.c"),
                      QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/debugops/text_program.c")});
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    log = QString::fromLocal8Bit(process.readAll());
    return QString();
  }
  return output;
}

// The program run under the debugger from its reset vector with the request
// channel enabled, the debugger polled until the exit status request.
struct TextRun
{
  TextRun(const QString &program, const QString &input, const QStringList &arguments)
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x40000");
    target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &core);
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
    terminal.addText(input);
    initTargetIOServer(&host, &terminal);
    resetTargetIOServer(arguments);
    debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(),
                                                   static_cast<TargetIOServerHelperFunctions *>(&host), v7M, 16,
                                                   false);
    debugger->loadSymbols(program, true);
    if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
      target->download(file, "text_program", false, false);
    target->reset(true, false);
    debugger->start(QString(), true);
    debugger->startupCompleted();
    debugger->go();
    for (int i = 0; i < 20000 && host.breaks.empty(); ++i)
      debugger->poll();
  }
  ~TextRun()
  {
    debugger.reset();
    target->disconnect();
    initTargetIOServer(nullptr, nullptr);
  }

  ttest::RecordingHelper helper;
  CortexM3 core;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  ttest::ProgramHost host;
  ttest::ProgramTerminal terminal;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
};

TEST(DebugIOText, NonAsciiTextReadEchoedAndWrittenByteByByte)
{
  QTemporaryDir build;
  ASSERT_TRUE(build.isValid());
  QString log;
  const QString program = buildTextProgram(build.path(), log);
  if (program.isEmpty()) {
    ASSERT_TRUE(log.isEmpty()) << log.toStdString();
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
  const QStringList lines = {QStringLiteral("hello wörld, Grüße aus Köln"),
                             QStringLiteral("Καλημέρα κόσμε"),
                             QStringLiteral("漢字とかな、한국어"),
                             QStringLiteral("emoji 😀 and 🎉 done"),
                             QString()};
  const QString word = QStringLiteral("Straße€😀");
  const QString path = build.path() + QStringLiteral("/dätei-ελ-字-😀.txt");
  TextRun run(program, lines.join(QLatin1Char('\n')) + QStringLiteral("\n.\n") + word + QStringLiteral("\n"),
              {QStringLiteral("text_program"), path, QStringLiteral("zweites-δεύτερο-二")});
  ASSERT_EQ(run.host.breaks, std::vector<int>{0});
  EXPECT_TRUE(run.host.reports.isEmpty()) << run.host.reports.join(QLatin1Char('\n')).toStdString();

  // Every line comes back as typed, with its UTF-8 byte count.
  QString expected = QStringLiteral("argv[1] = [%1] %2\n").arg(path).arg(path.toUtf8().size()) +
                     QStringLiteral("argv[2] = [zweites-δεύτερο-二] %1\n").arg(QByteArray("zweites-δεύτερο-二").size());
  for (const QString &line : lines)
    expected += QStringLiteral("[%1] %2\n").arg(line).arg(line.toUtf8().size());
  expected += QStringLiteral("word [%1] %2\n").arg(word).arg(word.toUtf8().size());
  // The text written one byte per request by putchar, write and printf.
  expected += QStringLiteral("ö€😀\nö€😀\nö€😀\n");
  EXPECT_EQ(run.terminal.written.toStdString(), expected.toStdString());

  // The argument named a host file, made under that name with the lines.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QDir(build.path()).entryList().join(' ').toStdString();
  EXPECT_EQ(QString::fromUtf8(file.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

} // namespace
