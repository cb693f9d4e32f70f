/*
 * Builds bare-metal ARM programs and runs each in two worlds: in qemu under gdb, and on the
 * simulator target under our own debugger. A Variant selects the compiler options, build() turns
 * it into an ELF file, and that path goes both to runReference() and to a Session, so the two
 * sides execute the same image. Stops are named by comments in the sources, which markerLine()
 * turns into line numbers for either side. Builds and marker lines are cached for the life of the
 * process.
 */
#include "ARMReferenceRig.h"

#include "LoopbackPort.h"

#include "ARMArchitecture.h"
#include "ARMTargetInterfaceRegisters.h"
#include "ElfDwarfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

namespace armref
{
namespace
{
// The values go by position, in the field order of Machine. build() splits the flags at each
// space, so a doubled space would reach gcc as an empty argument.
const Machine cortexM3 = {"m3",
                          v7M,
                          16,
                          "Cortex-M3",
                          "mps2-an385",
                          "ref_startup_m.c",
                          "ref_m.ld",
                          "-mcpu=cortex-m3 -mthumb",
                          "ROM;0x0;0x100000;RAM;0x20000000;0x10000",
                          "xpsr"};
const Machine arm926 = {"arm9",
                        v5TE,
                        8,
                        "ARM926EJ-S",
                        "versatilepb",
                        "ref_startup_arm.S",
                        "ref_arm.ld",
                        "-mcpu=arm926ej-s -marm -mthumb-interwork -DTHUMB_MIDDLE",
                        "RAM;0x0;0x100000",
                        "cpsr"};

QTemporaryDir &workDirectory()
{
  // Created on first use and deleted with its contents at normal process exit, so the paths that
  // build() returns hold until then.
  static QTemporaryDir dir(QDir::tempPath() + "/morvalen-armref-XXXXXX");
  return dir;
}

QString tool(const QString &name)
{
  return QStandardPaths::findExecutable(name);
}

using testsupport::freePort;

bool runTool(const QString &program, const QStringList &arguments, QString &output)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // The exit code has a meaning only after a normal exit, hence the order. Failing to start or
  // running past 120 seconds also counts as failure.
  const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0;
  output = QString::fromLocal8Bit(process.readAll());
  return ok;
}
}

QString Variant::name() const
{
  // {&cortexM3, "-Os", true, "-gdwarf-4"} gives "m3-Os-cfi-dwarf-4". The name is the ELF file's
  // name, the cache key in build() and the text that difference patterns match, so variants that
  // build differently need different names.
  return QString::fromLatin1(machine->name) + QString::fromLatin1(optimisation) +
         (frameInformation ? QStringLiteral("-cfi") : QStringLiteral("-nocfi")) +
         (debugFormat ? QString::fromLatin1(debugFormat).replace(QStringLiteral("-g"), QStringLiteral("-"))
                      : QString());
}

bool Variant::isMProfile() const
{
  return isMProfileArchitecture(machine->architecture);
}

void PrintTo(const Variant &v, std::ostream *out)
{
  *out << v.name().toStdString();
}

const std::vector<Variant> &variants()
{
  static const std::vector<Variant> list = {
      {&cortexM3, "-O0", true}, {&cortexM3, "-O2", true}, {&cortexM3, "-O0", false}, {&cortexM3, "-O2", false},
      {&arm926, "-O0", true},   {&arm926, "-O2", true},   {&arm926, "-O0", false},   {&arm926, "-O2", false},
  };
  return list;
}

const std::vector<Variant> &lineTableVariants()
{
  static const std::vector<Variant> list = {
      {&cortexM3, "-O0", true, "-gdwarf-4"}, {&cortexM3, "-O2", true, "-gdwarf-4"}, {&cortexM3, "-Os", true, "-gdwarf-4"},
      {&cortexM3, "-O0", true, "-gdwarf-5"}, {&cortexM3, "-O2", true, "-gdwarf-5"}, {&cortexM3, "-Os", true, "-gdwarf-5"},
  };
  return list;
}

bool toolsPresent()
{
  return !tool("arm-none-eabi-gcc").isEmpty() && !tool("arm-none-eabi-objcopy").isEmpty() &&
         !tool("qemu-system-arm").isEmpty() && !tool("gdb-multiarch").isEmpty();
}

std::vector<Variant> variantsWhere(bool (*keep)(const Variant &))
{
  std::vector<Variant> list;
  for (const Variant &v : variants())
    if (keep(v))
      list.push_back(v);
  return list;
}

std::string testName(const testing::TestParamInfo<Variant> &info)
{
  // GoogleTest allows only letters, digits and underscores here: "m3-O0-cfi-dwarf-4" becomes
  // "m3_O0_cfi_dwarf_4".
  return info.param.name().replace('-', '_').toStdString();
}

void ReferenceTest::SetUp()
{
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc, arm-none-eabi-objcopy, qemu-system-arm or gdb-multiarch not found";
}

QString sourcePath(const QString &name)
{
  return QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/reference/") + name;
}

int markerLine(const QString &marker, const QString &source)
{
  static std::map<QString, int> lines;
  const QString key = source + ":" + marker;
  if (auto it = lines.find(key); it != lines.end())
    return it->second;
  QFile file(sourcePath(source));
  if (file.open(QIODevice::ReadOnly)) {
    const QStringList text = QString::fromUtf8(file.readAll()).split('\n');
    // The first hit wins, and the spaces inside the comment signs must match exactly. Index 41 is
    // returned as 42, since debuggers count lines from 1.
    for (int i = 0; i < text.size(); ++i)
      if (text[i].contains("/* " + marker + " */"))
        return lines[key] = i + 1;
  }
  ADD_FAILURE() << "no marker " << marker.toStdString() << " in " << source.toStdString();
  return -1;
}

QString gdbLocation(const QString &marker)
{
  return "ref_program.c:" + QString::number(markerLine(marker));
}

QString build(const Variant &v)
{
  return build(v, QString());
}

QString build(const Variant &v, const QString &program)
{
  static std::map<QString, QString> built;
  // "ref_other.c" gives a name like "m3-O0-cfi-ref_other". Folder and suffix are dropped, so
  // programs must differ in the base name to be cached apart.
  const QString name = v.name() + (program.isEmpty() ? QString() : "-" + QFileInfo(program).baseName());
  if (auto it = built.find(name); it != built.end())
    return it->second;
  const QString out = workDirectory().path() + "/" + name + ".elf";
  QStringList arguments = QString::fromLatin1(v.machine->flags).split(' ');
  arguments << v.optimisation << (v.debugFormat ? v.debugFormat : "-g") << "-ffreestanding" << "-nostdlib" << "-T"
            << sourcePath(v.machine->linkerScript);
  if (!v.frameInformation)
    arguments << "-fno-asynchronous-unwind-tables" << "-fno-unwind-tables";
  arguments << "-o" << out << sourcePath(v.machine->startup);
  if (program.isEmpty())
    arguments << sourcePath("ref_program.c") << sourcePath("ref_other.c");
  else
    arguments << sourcePath(program);
  // -nostdlib leaves out libgcc as well. It stands last because the linker takes from an archive
  // what earlier inputs still need.
  arguments << "-lgcc";
  QString output;
  bool ok = runTool(tool("arm-none-eabi-gcc"), arguments, output);
  EXPECT_TRUE(ok) << "building " << name.toStdString() << ":\n" << output.toStdString();
  // Without frame information neither debugger has rules: both scan prologues.
  if (ok && !v.frameInformation) {
    // With -g the compiler can still emit .debug_frame despite the two options above. Given no
    // output name, objcopy rewrites the file in place.
    ok = runTool(tool("arm-none-eabi-objcopy"), {"--remove-section=.debug_frame", out}, output);
    EXPECT_TRUE(ok) << output.toStdString();
  }
  // A failure is stored as an empty string, so a broken variant is compiled and reported once and
  // later calls return empty at once.
  return built[name] = ok ? out : QString();
}

QStringList registerNames(const Variant &v)
{
  QStringList names;
  // A name's position in the list is the number Session::reg() takes: 13 for sp, 14 for lr, 15 for
  // pc, 16 for the status register.
  for (int i = 0; i <= 12; ++i)
    names << "r" + QString::number(i);
  names << "sp" << "lr" << "pc" << QString::fromLatin1(v.machine->statusRegister);
  return names;
}

QJsonObject runReference(const Variant &v, const QString &elf, QJsonObject config)
{
  static int runs = 0;
  const QString stem = workDirectory().path() + "/run-" + QString::number(++runs);
  // The port is chosen before qemu binds it, so another process can take it in between; each
  // attempt asks for a new one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QString remote = "127.0.0.1:" + QString::number(freePort());
    config["remote"] = remote;
    config["output"] = stem + "-result.json";
    // Otherwise the result of an earlier attempt could be read as this one's.
    QFile::remove(stem + "-result.json");
    {
      // Leaving this block closes the file, so the settings are on disk before gdb starts.
      QFile f(stem + ".json");
      if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(config).toJson()) <= 0) {
        ADD_FAILURE() << "cannot write " << stem.toStdString() << ".json";
        return {};
      }
    }
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QEMU_AUDIO_DRV", "none");
    board.setProcessEnvironment(environment);
    // -S holds the processor until gdb lets it run, so the program cannot pass a breakpoint before
    // gdb has connected.
    board.start(tool("qemu-system-arm"), {"-M", v.machine->board, "-S", "-gdb", "tcp:" + remote, "-kernel", elf,
                                          "-nographic", "-monitor", "none", "-serial", "null"});
    if (!board.waitForStarted(10000)) {
      ADD_FAILURE() << "qemu-system-arm did not start";
      return {};
    }
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    // gdb takes these commands in order, so $ref_config is set before the script is sourced. -nx
    // keeps the user's gdb start-up files out.
    gdb.start(tool("gdb-multiarch"), {"-batch", "-nx", "-ex", "set $ref_config=\"" + stem + ".json\"", "-ex",
                                      "source " + sourcePath("ref_gdb.py"), elf});
    const bool finished = gdb.waitForFinished(120000);
    if (!finished) {
      gdb.kill();
      gdb.waitForFinished(5000);
    }
    if (board.state() != QProcess::NotRunning) {
      board.kill();
      board.waitForFinished(5000);
    }
    QJsonObject result;
    QFile f(stem + "-result.json");
    if (f.open(QIODevice::ReadOnly))
      result = QJsonDocument::fromJson(f.readAll()).object();
    // Attempts 0 and 1 try again after a setup error. Attempt 2 returns its result with the error
    // still in "setup", without a test failure from here, so callers must check what they got.
    const QString setup = result["setup"].toArray().isEmpty() ? QString() : result["setup"].toArray()[0].toString();
    // The board lost its port: another one.
    if (setup.startsWith("error:") && attempt < 2)
      continue;
    if (!finished || result.isEmpty())
      ADD_FAILURE() << "gdb-multiarch gave no result over " << elf.toStdString() << ":\n"
                    << gdb.readAll().toStdString();
    return result;
  }
  return {};
}

Differences::Differences()
{
  QFile f(QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/../reference_differences.txt"));
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no reference_differences.txt";
    return;
  }
  for (const QString &l : QString::fromUtf8(f.readAll()).split('\n')) {
    if (l.startsWith('#') || l.trimmed().isEmpty())
      continue;
    // The reason is not kept but has to be present: a line with fewer than four tab-separated
    // fields is ignored without a message.
    const QStringList p = l.split('\t');
    if (p.size() >= 4)
      lines.push_back({p[0], p[1], p[2]});
  }
}

bool Differences::covers(const QString &variant, const QString &stop, const QString &item) const
{
  // The pattern must match the whole text: "m3*" matches "m3-O0-cfi", while "m3" alone does not.
  // Square brackets in a pattern form a character set, so they do not stand for themselves.
  auto match = [](const QString &pattern, const QString &text) {
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(text).hasMatch();
  };
  for (const Line &l : lines)
    if (match(l.variant, variant) && match(l.stop, stop) && match(l.item, item))
      return true;
  return false;
}

int CoreHelpers::instructionSetAt(uint32_t)
{
  return isARMStateArchitecture(m.architecture) ? 1 : 2;
}

QString CoreHelpers::coreTypeName(int coreType)
{
  return coreType == m.coreType ? QString::fromLatin1(m.coreName) : QString();
}

void SessionHelper::processEvents()
{
  // The count covers the whole session and is not reset between stops, so a test with many stops
  // shares one allowance.
  if (++rounds > 200000 && simulator)
    simulator->stop();
}

// The target and debugger get plain pointers to members declared before them, so the order of
// declaration in Session matters. The Machine is held by reference and must outlive the session.
Session::Session(const Variant &v, const QString &elf) : arm(*v.machine)
{
  helper.properties["arm_simulator_memory_simulation_filename"] = MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll";
  helper.properties["arm_simulator_memory_simulation_parameter"] = QString::fromLatin1(v.machine->memory);
  target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
  helper.simulator = target.get();
  target->connect(QString(), false);
  target->prepareConnection();
  target->reset(true, false);
  debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(), nullptr, v.machine->architecture,
                                                 v.machine->coreType, false);
  debugger->loadSymbols(elf, true);
  if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
    target->download(file, "reference.elf", false, false);
  // An M-profile core fetches its first SP and PC from the vector table at reset, so a reset has
  // to follow the download.
  target->reset(true, false);
}

Session::~Session()
{
  // The debugger holds a plain pointer to the target, so it goes before the target is
  // disconnected.
  debugger.reset();
  if (target)
    target->disconnect();
}

bool Session::waitForStop()
{
  // Gives up after 100 polls without a stop, so a caller gets false instead of waiting forever.
  for (int i = 0; i < 100; ++i)
    if (debugger->poll())
      return true;
  return false;
}

uint32_t Session::reg(int number)
{
  ARMTargetInterfaceRegisters *r = target->registers();
  // r13 and r14 have separate copies in the ARM exception modes, so numbers up to 14 are
  // translated first. PC and the status register, and a number with no banked counterpart, are
  // read as given.
  const int banked = number <= 14 ? r->bankedNumber(number) : -1;
  return r->readRegister(banked >= 0 ? banked : number);
}

Place Session::place(int frame)
{
  Place p;
  QString returnType, file;
  uint32_t sp = 0;
  debugger->describeFrame(debugger->frame(frame), p.function, returnType, file, p.line, p.pc, sp);
  p.file = QFileInfo(file).fileName();
  return p;
}

DebuggerBreakpoint *Session::breakAt(int line, const QString &source)
{
  // The path is formed by sourcePath(), as it is for the compiler in build(), so it agrees with
  // the file name given at compile time.
  return debugger->setLineBreakpoint(QString(), sourcePath(source), line, 0, false, 0, "Stop", QString());
}
}
