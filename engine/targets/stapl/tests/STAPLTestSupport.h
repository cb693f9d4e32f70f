// Helpers of the STAPL player tests: a run of a script text on a software
// chain, with the log kept as lines.
#pragma once

#include "STAPLPlayer.h"
#include "STAPLTextLog.h"
#include "SoftwareTAPChain.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace stapltest {

// Three devices, nearest TDI first: IR lengths 4, 5 and 8, each with an
// IDCODE register selected after reset.
inline std::vector<SoftwareTAPDevice> threeDevices()
{
  return {SoftwareTAPDevice(4, 0x4BA00477, 0xE), SoftwareTAPDevice(5, 0x06413041, 0x1),
          SoftwareTAPDevice(8, 0x1B900F0F, 0x09)};
}

struct ScriptRun
{
  int code = STAPLPlayer::failed;
  QString failure;
  QStringList lines;
  QList<Bookmark> diagnostics;
  int errors = 0;

  bool hasLine(const QString &line) const { return lines.contains(line); }
  // The lines that are neither group titles nor the player's own messages.
  QStringList printed() const
  {
    QStringList out;
    for (const QString &l : lines)
      if (!l.startsWith(QLatin1String("Parsing ")) && !l.startsWith(QLatin1String("Checking procedure")) &&
          l != QLatin1String("Semantic checking") && l != QLatin1String("Executing script") &&
          l != QLatin1String("Script completed") && !l.startsWith(QLatin1String("error: ")) &&
          !l.startsWith(QLatin1String("Skipping ")))
        out << l;
    return out;
  }
};

struct Options
{
  QString action;
  QStringList optional, skipped;
  int64_t stepLimit = 1000000;
  int64_t waitLimit = -1;
  std::function<bool()> cancel;
};

inline ScriptRun play(const QString &text, SoftwareTAPChain *chain, const Options &o = Options(),
                const QString &path = QStringLiteral("/scripts/test.stapl"))
{
  STAPLTextLog log;
  STAPLPlayer player;
  player.setLog(&log);
  player.setJTAGInterface(chain);
  player.setAction(o.action);
  player.setOptionalProcedures(o.optional);
  player.setSkippedProcedures(o.skipped);
  player.setStepLimit(o.stepLimit);
  player.setWaitLimit(o.waitLimit);
  if (o.cancel)
    player.setCancelCheck(o.cancel);
  ScriptRun r;
  r.code = player.run(path, text);
  r.failure = player.failure();
  r.lines = log.lines;
  r.diagnostics = log.diagnostics;
  r.errors = log.errorCount();
  return r;
}

} // namespace stapltest
