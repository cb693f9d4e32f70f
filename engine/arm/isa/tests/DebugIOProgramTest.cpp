// Programs built against the target run-time library run on the simulated
// Cortex-M3 machine; the driver stands in for the debugger's trap service:
// at each BKPT 9 it hands r0 and r1 to the debug I/O server and resumes
// after the trap.  Their output is compared with the same sources built for
// the host.
#include "CM3BaseSimulator.h"
#include "SimulatorProgramRunner.h"
#include "SimulatorTestMemory.h"

#include "ARMArchitecture.h"
#include "HException.h"
#include "TargetIOServer.h"
#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalModel.h"
#include "TargetMemoryInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Target memory over the simulator's flat memory.
class SimulatorTargetMemory : public TargetMemoryInterface
{
public:
  explicit SimulatorTargetMemory(SimulatorFlatMemory &m) : TargetMemoryInterface(false, 4, false), memory(m) {}
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    if (!memory.writeBytes(address, length, data))
      throw HException(QStringLiteral("Cannot write target memory at 0x%1.").arg(address, 8, 16, QLatin1Char('0')));
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    return memory.readBytes(address, length, data);
  }

private:
  SimulatorFlatMemory &memory;
};

class ProgramHost : public TargetIOServerHelperFunctions
{
public:
  bool stopped = false;
  int status = -1;
  QStringList calls;
  void reportError(const QString &m, bool) override { calls << "error " + m; }
  void programExited() override { stopped = true; }
  void inputWanted() override {}
  void outputWritten() override {}
  void breakRequested(int value) override
  {
    status = value;
    stopped = true;
  }
  void loadSymbols(const QString &, unsigned, const QString &) override {}
  void unloadSymbols(const QString &) override {}
};

// The terminal model, keeping what the program wrote apart from the echo.
class ProgramTerminal : public TargetIOServerTerminalModel
{
public:
  QString written;
  // Input from a file or a pipe ends; typed input does not.
  bool closed = false;
  bool inputEnded() override { return closed; }
  void writeText(const QString &text) override
  {
    written += text;
    TargetIOServerTerminalModel::writeText(text);
  }
};

struct ProgramRun
{
  QString output;
  int status = -1;
  std::string failure;
  // The requests that failed, as the debugger reports them; the program
  // goes on with the failure as the request's result.
  std::vector<std::string> errors;
  int requests = 0;
};

std::string programPath(const std::string &name)
{
  return std::string(DEBUGIO_PROGRAMS_DIR) + "/" + name;
}

ProgramRun runOnSimulator(const std::string &program, const QString &input, const QStringList &arguments,
                          bool inputEnds = false)
{
  ProgramRun run;
  std::string image = simtest::readFile(programPath(program + ".bin"));
  if (image.empty()) {
    run.failure = "missing program image " + programPath(program + ".bin");
    return run;
  }
  simtest::SimulatorTestMemory memory;
  memory.addRegion(0, 0x100000);
  memory.addRegion(0x20000000, 0x40000);
  memory->load(0, image.data(), uint32_t(image.size()));
  SimulatorTargetMemory target(*memory.operator->());
  CM3BaseSimulator machine(memory.plugin(), v7M, 16, false);

  ProgramHost host;
  ProgramTerminal terminal;
  terminal.addText(input);
  terminal.closed = inputEnds;
  initTargetIOServer(&host, &terminal);
  resetTargetIOServer(arguments);

  machine.reset();
  machine.running = 1;
  uint32_t *r = machine.registerFile.values;
  for (uint64_t i = 0; i < 20000000 && !host.stopped; ++i) {
    machine.step();
    if (machine.running)
      continue;
    uint32_t instruction = 0;
    if (!memory->readHalfword(r[15], instruction) || instruction != 0xBE09) {
      char text[64];
      std::snprintf(text, sizeof text, "stopped at 0x%08x: ", r[15]);
      run.failure = std::string(text) + machine.message;
      break;
    }
    r[15] += 2;
    ++run.requests;
    try {
      serveTargetIORequest(&host, &target, &target, int(r[0] & 0x7f), r[1], (r[0] & 0x80) != 0);
    } catch (const HException &e) {
      run.errors.push_back(e.text());
    }
    machine.running = 1;
  }
  if (!host.stopped && run.failure.empty())
    run.failure = "did not finish within the step limit";
  run.output = terminal.written;
  run.status = host.status;
  initTargetIOServer(nullptr, nullptr);
  return run;
}

std::string runOnHost(const std::string &program, const std::string &input)
{
  std::string inputFile = programPath(program + ".input");
  std::ofstream(inputFile) << input;
  int status = 0;
  return simtest::runCommand(simtest::shellWord(programPath(program + ".host")) + " < " + simtest::shellWord(inputFile), status);
}

} // namespace

TEST(DebugIOProgram, PrintfOutputEqualsTheHostBuild)
{
  ProgramRun run = runOnSimulator("printf_program", "", {});
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 0);
  std::string host = runOnHost("printf_program", "");
  ASSERT_FALSE(host.empty());
  // Every line is the host's, digits and rounding included.
  std::vector<std::string> ours = simtest::splitLines(run.output.toStdString());
  std::vector<std::string> theirs = simtest::splitLines(host);
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], theirs[i]);
}

TEST(DebugIOProgram, TerminalInputReadsLikeTheHostBuild)
{
  const std::string input = "3 4\nhello world\nxy\n2.5 ff word\n";
  ProgramRun run = runOnSimulator("input_program", QString::fromStdString(input), {});
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.toStdString(), runOnHost("input_program", input));
}

TEST(DebugIOProgram, HostFilesArgumentsAndExitStatus)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ProgramRun run = runOnSimulator("files_program", "", {"files_program", dir.path(), "third"});
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 3);
  std::string expected = "argv[0] = files_program\nargv[1] = " + dir.path().toStdString() +
                         "\nargv[2] = third\nfwrite 12\nftell 6\nfread 5 [files]\nlength 15\nrename 0\nremove 0\n"
                         "open missing no\n";
  EXPECT_EQ(run.output.toStdString(), expected);
  QFile b(dir.path() + "/b.txt");
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), QByteArray("hello files\n42\n"));
  EXPECT_FALSE(QFile::exists(dir.path() + "/a.txt"));
  EXPECT_FALSE(QFile::exists(dir.path() + "/c.txt"));
}

TEST(DebugIOProgram, LongDoublesCountsAndScanSetsEqualTheHostBuild)
{
  const std::string input = "2.75\nhello World\na line, with spaces\n123abcdef rest\n]x-]x more\nUPPERCASE\n";
  ProgramRun run = runOnSimulator("formats_program", QString::fromStdString(input), {}, true);
  ASSERT_EQ(run.failure, "");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(run.status, 0);
  const std::string host = runOnHost("formats_program", input);
  ASSERT_FALSE(host.empty());
  std::vector<std::string> ours = simtest::splitLines(run.output.toStdString());
  std::vector<std::string> theirs = simtest::splitLines(host);
  ASSERT_EQ(ours.size(), theirs.size()) << run.output.toStdString() << "\n---\n" << host;
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], theirs[i]);
}

TEST(DebugIOProgram, StringsAtTheEndOfMemoryAreReadToTheirEnd)
{
  ProgramRun run = runOnSimulator("tail_program", "", {});
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 0);
  // Terminated strings in the last bytes of RAM (main's stack) and of the
  // code region print whole; the one without an end fails as printf's
  // result, and the failure is reported.
  EXPECT_EQ(run.output.toStdString(), "[main's own string]\nprintf gave 20\nmain's own string\n"
                                      "[end.]\nprintf gave 7\nend.\nunended gave -1\n");
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find("not terminated before the end of readable memory"), std::string::npos) << run.errors[0];
}

TEST(DebugIOProgram, StandardInputIsServedALineARequest)
{
  // 2,000 lines of 100 characters: getchar and fread read what the host
  // build reads, in one request per line rather than one per character.
  std::string input;
  for (int i = 0; i < 2000; ++i) {
    std::string line(99, char('a' + i % 26));
    line[0] = char('0' + i % 10);
    input += line + '\n';
  }
  input += "last line without its end";
  ProgramRun run = runOnSimulator("read_program", QString::fromStdString(input), {}, true);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.toStdString(), runOnHost("read_program", input));
  EXPECT_LT(run.requests, 2100);
}
