// staplplay: plays a STAPL script on a software JTAG chain, printing the
// script's output and its diagnostics.

#include "STAPLPlayer.h"
#include "STAPLScriptFileType.h"
#include "STAPLTextLog.h"
#include "SoftwareTAPChain.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

const char *const defaultChain = "0x4BA00477:4:0xE,0x06413041:5:0x1,0x1B900F0F:8:0x09";

std::atomic<bool> interrupted{false};

void onInterrupt(int) { interrupted = true; }

void usage(FILE *to)
{
  std::fprintf(to,
               "Usage: staplplay [options] script\n"
               "Plays a STAPL script (.stapl, .jam, .stp) on a software JTAG chain.\n"
               "  -action NAME       The action to run (needed when the script has several)\n"
               "  -optional P[,P..]  OPTIONAL procedures of the action that are to run\n"
               "  -skip P[,P..]      RECOMMENDED procedures of the action that are not to run\n"
               "  -chain DEVICES     The chain, nearest TDI first: idcode:irlength[:instruction],...\n"
               "                     (default %s)\n"
               "  -steps N           Statements, loop rounds and wait cycles allowed (default 100000000,\n"
               "                     0 no limit)\n"
               "  -help              This text\n"
               "The exit status is the script's EXIT code, or 1 when the script fails.\n",
               defaultChain);
}

QByteArray local(const QString &s) { return s.toLocal8Bit(); }

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  QString action, chainText = QString::fromLatin1(defaultChain), script;
  QStringList optional, skipped;
  long long steps = 100000000;
  for (int i = 0; i < args.size(); i++) {
    const QString &a = args[i];
    auto value = [&](QString &out) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "error: option %s needs a value\n", local(a).constData());
        std::exit(1);
      }
      out = args[++i];
    };
    QString v;
    if (a == QLatin1String("-help") || a == QLatin1String("--help")) {
      usage(stdout);
      return 0;
    } else if (a == QLatin1String("-action")) {
      value(action);
    } else if (a == QLatin1String("-optional")) {
      value(v);
      optional = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (a == QLatin1String("-skip")) {
      value(v);
      skipped = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (a == QLatin1String("-chain")) {
      value(chainText);
    } else if (a == QLatin1String("-steps")) {
      value(v);
      bool ok = false;
      steps = v.toLongLong(&ok);
      if (!ok || steps < 0) {
        std::fprintf(stderr, "error: bad step count '%s'\n", local(v).constData());
        return 1;
      }
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      std::fprintf(stderr, "error: unknown option '%s'\n", local(a).constData());
      usage(stderr);
      return 1;
    } else if (script.isEmpty()) {
      script = a;
    } else {
      std::fprintf(stderr, "error: more than one script given\n");
      return 1;
    }
  }
  if (script.isEmpty()) {
    usage(stderr);
    return 1;
  }
  std::vector<SoftwareTAPDevice> devices;
  QString message;
  if (!SoftwareTAPChain::parse(chainText, devices, message)) {
    std::fprintf(stderr, "error: %s\n", local(message).constData());
    return 1;
  }
  SoftwareTAPChain chain(devices);

  STAPLTextLog log;
  log.sink = [](const QString &line, bool error) {
    FILE *to = error ? stderr : stdout;
    std::fprintf(to, "%s\n", local(line).constData());
    std::fflush(to);
  };
  std::signal(SIGINT, onInterrupt);
  STAPLScriptFileType type;
  type.preparePlayer = [&](STAPLPlayer &player) {
    player.setLog(&log);
    player.setJTAGInterface(&chain);
    player.setAction(action);
    player.setOptionalProcedures(optional);
    player.setSkippedProcedures(skipped);
    player.setStepLimit(steps);
    player.setCancelCheck([] { return interrupted.load(); });
  };
  type.showOpenError = [](const QString &, const QString &text) {
    std::fprintf(stderr, "error: %s\n", local(QString(text).replace(QLatin1String("\n\n"), QLatin1String(": "))).constData());
  };
  int code = 0;
  if (!type.run(script, &code))
    return 1;
  if (code == STAPLPlayer::failed)
    return 1;
  return code >= 0 && code <= 255 ? code : 1;
}
