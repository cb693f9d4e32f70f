/*
 * Builds ARM test programs, runs them on an emulated board under gdb and turns gdb's answers into
 * plain structures. runReference packs its options into a JSON object, runGdb writes that to a
 * file, starts gdb with the rig's script and reads the JSON result back, and stopOf converts each
 * stop. staticAnswers takes the same path without a board. Programs, settings and results share
 * one temporary directory per process, so each run needs file names of its own. Problems are
 * reported as test failures, and the caller then gets an empty or partial result.
 */
#include "ReferenceRig.h"

#include "LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rig
{
namespace
{
QTemporaryDir &workDirectory()
{
  // Made on first use and removed when the process ends, so paths handed out by buildProgram hold
  // for the whole test run.
  static QTemporaryDir dir(QDir::tempPath() + "/morvalen-rig-XXXXXX");
  return dir;
}

using testsupport::freePort;

QString tool(const QString &name)
{
  // Empty when the program isn't on the search path, which is what callers test for.
  return QStandardPaths::findExecutable(name);
}

bool writeJson(const QString &path, const QJsonObject &object)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(object).toJson()) > 0;
}

QJsonObject readJson(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QJsonObject();
  // A file that can't be read, text that isn't JSON and JSON that isn't an object all end as an
  // empty object, which runGdb reports as a missing result.
  return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs gdb over the program with the rig's script and the settings; the
// script's JSON result.  (mayRetry: a gdb that does not finish in time is
// no failure but {"timedOut": true}, for the caller to try again.)
QJsonObject runGdb(const QString &elf, QJsonObject config, const QString &stem, int timeoutMs,
                   bool mayRetry = false)
{
  const QString dir = workDirectory().path();
  const QString configPath = dir + "/" + stem + ".json";
  const QString outputPath = dir + "/" + stem + "-result.json";
  // A result left by an earlier run under the same stem would otherwise be taken for this one's if
  // gdb failed before writing.
  QFile::remove(outputPath);
  // The settings were passed by value, so these additions don't reach the caller's object.
  config["output"] = outputPath;
  config["directory"] = dir;
  if (!writeJson(configPath, config)) {
    ADD_FAILURE() << "cannot write " << configPath.toStdString();
    return QJsonObject();
  }
  QProcess gdb;
  // Error output joins the normal output, so the failure message below shows both.
  gdb.setProcessChannelMode(QProcess::MergedChannels);
  // "-nx" keeps a user's gdb start-up files from altering the answers. $rig_config must be set
  // before the script is sourced, as "-ex" commands run in order.
  gdb.start(tool("gdb-multiarch"), {"-batch", "-nx", "-ex", "set $rig_config=\"" + configPath + "\"", "-ex",
                                    "source " + sourceDirectory() + "/gdb_rig.py", elf});
  if (!gdb.waitForFinished(timeoutMs)) {
    gdb.kill();
    // Waits for the killed process to be gone before its result file is read or another attempt
    // starts.
    gdb.waitForFinished(5000);
    if (mayRetry)
      return QJsonObject{{"timedOut", true}};
    // On the final attempt the code goes on to read the result, so anything the script had already
    // written is still returned along with the failure.
    ADD_FAILURE() << "gdb-multiarch did not finish within " << timeoutMs << " ms over " << elf.toStdString();
  }
  const QJsonObject result = readJson(outputPath);
  if (result.isEmpty())
    ADD_FAILURE() << "gdb-multiarch gave no result over " << elf.toStdString() << ":\n"
                  << gdb.readAll().toStdString();
  return result;
}

QJsonArray jsonList(const QStringList &list)
{
  QJsonArray array;
  for (const QString &s : list)
    array.append(s);
  return array;
}

std::map<QString, QString> answersOf(const QJsonObject &object)
{
  std::map<QString, QString> answers;
  // An answer that isn't a JSON string becomes an empty string.
  for (auto it = object.begin(); it != object.end(); ++it)
    answers[it.key()] = it.value().toString();
  return answers;
}

Stop stopOf(const QJsonObject &object)
{
  Stop stop;
  stop.location = object["location"].toString();
  // From "sp 0x2000ffe0 0x2000ffe0" this takes the name "sp" and the first number. Lines of
  // another form are skipped.
  static const QRegularExpression registerLine("^(\\w+)\\s+0x([0-9a-f]+)\\b");
  for (const QString &line : object["registers"].toString().split('\n')) {
    const auto m = registerLine.match(line);
    if (m.hasMatch())
      stop.registers.push_back({m.captured(1), uint32_t(m.captured(2).toULongLong(nullptr, 16))});
  }
  stop.frameText = object["frame"].toString();
  // "Stack level 0, frame at 0x2000ffe8:" gives 0x2000ffe8. Without a match frameAt keeps its
  // default 0xFFFFFFFF, which can be told from a real address.
  static const QRegularExpression frameAt("frame at 0x([0-9a-f]+)");
  const auto m = frameAt.match(stop.frameText);
  if (m.hasMatch())
    stop.frameAt = uint32_t(m.captured(1).toULongLong(nullptr, 16));
  // The "ram" entry is the path of a dump file, not the bytes. A dump that can't be opened leaves
  // ram empty.
  QFile dump(object["ram"].toString());
  if (dump.open(QIODevice::ReadOnly))
    stop.ram = dump.readAll();
  stop.answers = answersOf(object["answers"].toObject());
  return stop;
}
}

QString sourceDirectory()
{
  return QDir::cleanPath(QString(MORVALEN_TEST_DATA) + "/rig");
}

const std::vector<Variant> &variants()
{
  // The names end up in ELF file names and, after a change of dashes, in test names, so they must
  // be unique.
  static const std::vector<Variant> list = {
      {"o0-dwarf5", "-O0 -g"},
      {"o2-dwarf5", "-O2 -g"},
      {"o0-dwarf4", "-O0 -gdwarf-4"},
      {"o2-dwarf4", "-O2 -gdwarf-4"},
  };
  return list;
}

QString buildProgram(const QString &name, const QStringList &sources, const QStringList &flags)
{
  // The name alone is the key: a second call with the same name but other sources or flags returns
  // the first program. Failed builds aren't stored and are tried again.
  static std::map<QString, QString> built;
  if (auto it = built.find(name); it != built.end())
    return it->second;
  const QString dir = sourceDirectory();
  bool cxx = false;
  QStringList paths;
  for (const QString &s : sources) {
    paths << (QDir::isAbsolutePath(s) ? s : dir + "/" + s);
    // One C++ source is enough to choose g++ for the whole program.
    cxx = cxx || s.endsWith(".cpp");
  }
  const QString compiler = tool(cxx ? "arm-none-eabi-g++" : "arm-none-eabi-gcc");
  if (compiler.isEmpty()) {
    ADD_FAILURE() << "the ARM cross compiler is not installed";
    return QString();
  }
  const QString out = workDirectory().path() + "/" + name + ".elf";
  // The order of the arguments matters. "-xc" forces C for the start-up file and "-xnone" returns
  // to choosing by extension for the sources. The libraries follow the sources because the linker
  // takes from them what earlier files need, and they are named because "-nostdlib" drops the
  // usual ones.
  QStringList arguments = {"-mcpu=cortex-m3", "-mthumb"};
  arguments << flags;
  if (cxx)
    arguments << "-fno-exceptions" << "-fno-rtti";
  // The start-up code is C, whatever the program's language.
  arguments << "-nostdlib" << "-T" << dir + "/rig.ld" << "-xc" << dir + "/rig_startup.c" << "-xnone" << paths
            << "-lc" << "-lgcc" << "-o" << out;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Relative source names in the debugging information, as a user's build
  // from the program's folder gives them.
  process.setWorkingDirectory(dir);
  process.start(compiler, arguments);
  // Tested in this order because an exit code means something only after a normal exit; a timeout
  // or a crash is a failure as well.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << "building " << name.toStdString() << " failed:\n" << process.readAll().toStdString();
    return QString();
  }
  built[name] = out;
  return out;
}

QString buildRigProgram(const Variant &variant)
{
  // The variant "o0-dwarf5" gives "rig-o0-dwarf5.elf" with the flags "-O0" and "-g". The split is
  // at spaces, so no single flag may contain one.
  return buildProgram(QString("rig-") + variant.name, {"rig_program.c"},
                      QString(variant.flags).split(' ', Qt::SkipEmptyParts));
}

QString stopLocation(const QString &source, const QString &name)
{
  QFile f(sourceDirectory() + "/" + source);
  if (f.open(QIODevice::ReadOnly)) {
    // Indices start at 0 and gdb's lines at 1, so a mark at index 41 gives "rig_program.c:42". The
    // first marked line wins, and the whole comment must stand on one line with this exact
    // spacing.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].contains("/* stop: " + name + " */"))
        return source + ":" + QString::number(i + 1);
  }
  ADD_FAILURE() << "no line of " << source.toStdString() << " is marked \"stop: " << name.toStdString() << "\"";
  return QString();
}

bool referenceToolsPresent()
{
  // The cross compiler isn't covered here; buildProgram reports its absence.
  return !tool("qemu-system-arm").isEmpty() && !tool("gdb-multiarch").isEmpty();
}

uint32_t Stop::reg(const QString &name) const
{
  // A register that really holds 0 looks the same as an absent one; hasRegister tells them apart.
  for (const Register &r : registers)
    if (r.name == name)
      return r.value;
  return 0;
}

bool Stop::hasRegister(const QString &name) const
{
  for (const Register &r : registers)
    if (r.name == name)
      return true;
  return false;
}

QString Stop::answer(const QString &command) const
{
  auto it = answers.find(command);
  return it == answers.end() ? QString() : it->second;
}

const Stop *Run::stopAt(const QString &location) const
{
  // The text must equal the location given as a breakpoint, and the first such stop is returned.
  // The pointer is into stops, so it is valid only while that vector is unchanged.
  for (const Stop &s : stops)
    if (s.location == location)
      return &s;
  return nullptr;
}

Run runReference(const QString &elf, const Options &options)
{
  Run run;
  run.ramStart = options.ramStart;
  if (!referenceToolsPresent()) {
    ADD_FAILURE() << "qemu-system-arm or gdb-multiarch is not installed";
    return run;
  }
  static int runs = 0;
  // With the attempt number added below, the second attempt of the first run uses "run-1-1", so no
  // attempt reads another's files.
  const QString stem = "run-" + QString::number(++runs);
  QJsonObject perStop;
  for (const auto &[location, commands] : options.perStop)
    perStop[location] = jsonList(commands);
  // The casts to qint64 keep the full unsigned 32-bit range, and QJsonValue has a constructor for
  // that type.
  QJsonObject config{{"breakpoints", jsonList(options.breakpoints)},
                     {"commands", jsonList(options.commands)},
                     {"perStop", perStop},
                     {"maxStops", options.maxStops},
                     {"ramStart", qint64(options.ramStart)},
                     {"ramSize", qint64(options.ramSize)}};
  // Attempts 0 and 1 may end in a silent retry; attempt 2 is the last, and its problems are
  // reported or its result accepted as it is.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = freePort();
    QProcess board;
    board.setProcessChannelMode(QProcess::MergedChannels);
    // "-S" holds the processor until gdb resumes it, so no code runs before the breakpoints are
    // set.
    board.start(tool("qemu-system-arm"), {"-M", "mps2-an385", "-S", "-gdb", "tcp:127.0.0.1:" + QString::number(port),
                                          "-kernel", elf, "-nographic", "-monitor", "none", "-serial", "null"});
    // Not retried: another port would not help an emulator that can't be started.
    if (!board.waitForStarted(10000)) {
      ADD_FAILURE() << "qemu-system-arm did not start";
      return run;
    }
    config["remote"] = "127.0.0.1:" + QString::number(port);
    // Each run dumps RAM into files of its own.
    config["directory"] = workDirectory().path();
    // (A port taken between freePort() and the board's start leaves gdb
    // talking to another process, where it may wait for ever: then again
    // on another port.)
    const QJsonObject result =
        runGdb(elf, config, stem + "-" + QString::number(attempt), options.timeoutMs, attempt < 2);
    // Done before the result is looked at, so the board is stopped on the retry paths too.
    if (board.state() != QProcess::NotRunning) {
      board.kill();
      board.waitForFinished(5000);
    }
    if (result["timedOut"].toBool())
      continue;
    // A retry must not keep the setup lines of the attempt before it.
    run.setup.clear();
    for (const QJsonValue &v : result["setup"].toArray())
      run.setup << v.toString();
    // The board lost its port: try another one.
    if (!run.setup.isEmpty() && run.setup.first().startsWith("error:") && attempt < 2)
      continue;
    // Reached just for the accepted attempt, so stops of different attempts never mix. Having no
    // stops at all is not reported here; the caller must check for that.
    for (const QJsonValue &v : result["stops"].toArray())
      run.stops.push_back(stopOf(v.toObject()));
    break;
  }
  return run;
}

std::map<QString, QString> staticAnswers(const QString &elf, const QStringList &commands)
{
  if (tool("gdb-multiarch").isEmpty()) {
    ADD_FAILURE() << "gdb-multiarch is not installed";
    return {};
  }
  static int queries = 0;
  // No "remote" setting is given, so gdb has the program file alone. The limit is 300000 ms, five
  // minutes, and running past it is a failure without a retry.
  const QJsonObject result =
      runGdb(elf, QJsonObject{{"commands", jsonList(commands)}}, "static-" + QString::number(++queries), 300000);
  return answersOf(result["answers"].toObject());
}
}
