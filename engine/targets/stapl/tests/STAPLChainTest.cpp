// Scripts on the software JTAG chain: the TAP walk against a breadth-first
// search of the standard's state graph, IDCODE and BYPASS scans of a chain
// of three devices, and WAIT.

#include "STAPLTestSupport.h"

#include "STAPLToken.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

using namespace stapltest;

namespace {

// The IEEE 1149.1 TAP controller, written out here as the reference: for each
// state its successor with TMS 0 and with TMS 1.
enum S { TLR, RTI, SDR, CDR, SHDR, E1DR, PDR, E2DR, UDR, SIR, CIR, SHIR, E1IR, PIR, E2IR, UIR };
const int ieee[16][2] = {{RTI, TLR}, {RTI, SDR},  {CDR, SIR},  {SHDR, E1DR}, {SHDR, E1DR}, {PDR, UDR},
                         {PDR, E2DR}, {SHDR, UDR}, {RTI, SDR}, {CIR, TLR},   {SHIR, E1IR}, {SHIR, E1IR},
                         {PIR, UIR},  {PIR, E2IR}, {SHIR, UIR}, {RTI, SDR}};
const char *const stateNames[16] = {"RESET",   "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1",
                                    "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT",  "IRCAPTURE", "IRSHIFT",
                                    "IREXIT1", "IRPAUSE", "IREXIT2",  "IRUPDATE"};

// Shortest paths from `from` that enter Test-Logic-Reset only as the
// destination: for each destination the TMS sequence, and how many such
// shortest paths there are.
struct Paths
{
  std::vector<int> firstTMS = std::vector<int>(16, -1);
  std::vector<int> distance = std::vector<int>(16, -1);
  std::vector<int> count = std::vector<int>(16, 0);
};

Paths search(int from)
{
  Paths p;
  p.distance[from] = 0;
  p.count[from] = 1;
  std::deque<int> queue{from};
  while (!queue.empty()) {
    const int s = queue.front();
    queue.pop_front();
    if (s == TLR && s != from)
      continue; // no path goes on through reset
    for (int tms = 0; tms < 2; tms++) {
      const int n = ieee[s][tms];
      if (n == from)
        continue;
      if (p.distance[n] < 0) {
        p.distance[n] = p.distance[s] + 1;
        p.firstTMS[n] = s == from ? tms : p.firstTMS[s];
        queue.push_back(n);
      }
      if (p.distance[n] == p.distance[s] + 1)
        p.count[n] += p.count[s];
    }
  }
  return p;
}

// A chain that records the TAP state after every TCK edge.
class RecordingChain : public SoftwareTAPChain
{
public:
  using SoftwareTAPChain::SoftwareTAPChain;
  void clockTCK() override
  {
    SoftwareTAPChain::clockTCK();
    visited.push_back(state());
  }
  std::vector<SoftwareTAPDevice::State> visited;
};

QString hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')); }

} // namespace

TEST(STAPLTapWalk, TablesMatchTheStandardsGraph)
{
  for (int s = 0; s < 16; s++) {
    for (int tms = 0; tms < 2; tms++)
      EXPECT_EQ(STAPLPlayer::nextState(STAPLToken::RESET + s, tms) - STAPLToken::RESET, ieee[s][tms])
          << stateNames[s] << " TMS " << tms;
    const Paths p = search(s);
    const uint16_t mask = STAPLPlayer::tmsMask(STAPLToken::RESET + s);
    for (int d = 0; d < 16; d++) {
      if (d == s)
        continue;
      ASSERT_GE(p.distance[d], 1) << stateNames[s] << " to " << stateNames[d];
      EXPECT_EQ(p.count[d], 1) << "the shortest path " << stateNames[s] << " to " << stateNames[d] << " is not unique";
      EXPECT_EQ((mask >> d) & 1, p.firstTMS[d]) << "first TMS from " << stateNames[s] << " to " << stateNames[d];
    }
  }
}

TEST(STAPLTapWalk, StateStatementsTakeTheShortestPathBetweenEveryPair)
{
  for (int from = 0; from < 16; from++) {
    const Paths p = search(from);
    for (int to = 0; to < 16; to++) {
      RecordingChain chain(threeDevices());
      const QString script = QStringLiteral("ACTION A = P;\nPROCEDURE P;\n  STATE %1;\n  STATE %2;\nENDPROC;\n")
                                 .arg(QLatin1String(stateNames[from]), QLatin1String(stateNames[to]));
      const ScriptRun r = play(script, &chain);
      ASSERT_EQ(r.code, 0) << r.failure.toStdString();
      ASSERT_FALSE(chain.visited.empty());
      EXPECT_EQ(int(chain.visited.back()), to) << stateNames[from] << " to " << stateNames[to];
      // Where the first STATE arrived: six reset clocks, then the path from
      // reset (STATE RESET holds Test-Logic-Reset for one clock).
      const int toFrom = search(TLR).distance[from];
      const size_t start = 6 + (from == TLR ? 1 : size_t(toFrom));
      ASSERT_LE(start, chain.visited.size());
      EXPECT_EQ(int(chain.visited[start - 1]), from);
      const size_t steps = chain.visited.size() - start;
      if (from == to) {
        // A stable or shift state is held for one clock; others take none.
        const bool held = to == TLR || to == RTI || to == SHDR || to == PDR || to == SHIR || to == PIR;
        EXPECT_EQ(steps, held ? 1u : 0u) << stateNames[from];
      } else {
        EXPECT_EQ(int(steps), p.distance[to]) << stateNames[from] << " to " << stateNames[to];
        for (size_t i = start; i + 1 < chain.visited.size(); i++)
          EXPECT_NE(chain.visited[i], SoftwareTAPDevice::TestLogicReset)
              << stateNames[from] << " to " << stateNames[to] << " passes through RESET";
      }
    }
  }
}

TEST(STAPLTapWalk, StateListGoesStraightToItsLastState)
{
  RecordingChain chain(threeDevices());
  const ScriptRun r = play("ACTION A = P;\nPROCEDURE P;\n  STATE IRPAUSE IDLE;\nENDPROC;\n", &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  // Six reset clocks, then one to Run-Test/Idle.
  ASSERT_EQ(chain.visited.size(), 7u);
  EXPECT_EQ(chain.visited.back(), SoftwareTAPDevice::RunTestIdle);
}

TEST(STAPLChain, ScansTheIdcodesOfThreeDevices)
{
  SoftwareTAPChain chain(threeDevices());
  const auto &d = chain.devices;
  const int irTotal = d[0].irLength + d[1].irLength + d[2].irLength;
  ASSERT_EQ(irTotal, 17);
  // The IDCODE instructions, the device nearest TDO in the lowest bits.
  const uint32_t idcodeIR = d[2].idcodeInstruction | d[1].idcodeInstruction << d[2].irLength |
                            d[0].idcodeInstruction << (d[2].irLength + d[1].irLength);
  const QString script = QStringLiteral(R"(NOTE "TITLE" "chain identification";
' Reads the instruction capture and the IDCODE of every device.
ACTION IDENTIFY "read the chain" = READ_IDS;
PROCEDURE READ_IDS;
  BOOLEAN ir[17];
  BOOLEAN ids[96];
  INTEGER n;
  INTEGER k;
  INTEGER value;
  IRSCAN 17, $1FFFF, CAPTURE ir[];
  PRINT "IR capture: ", ir[];
  IRSCAN 17, $%1;
  DRSCAN 96, $000000000000000000000000, CAPTURE ids[];
  PRINT "chain: ", ids[];
  FOR n = 0 TO 2;
    value = 0;
    FOR k = 0 TO 31;
      value = value * 2 + ids[n * 32 + 31 - k];
    NEXT k;
    PRINT "device ", n, ": ", value, " ", ids[n * 32 + 31..n * 32];
  NEXT n;
ENDPROC;
CRC ABCD;
)")
                             .arg(idcodeIR, 0, 16);
  const ScriptRun r = play(script, &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString() << "\n" << r.lines.join("\n").toStdString();

  // Instruction capture ...01 in each register, the device nearest TDO first.
  const uint32_t irCapture = 1u | 1u << d[2].irLength | 1u << (d[2].irLength + d[1].irLength);
  QStringList expected{QStringLiteral("IR capture: $") + hex(irCapture, 5),
                       QStringLiteral("chain: $") + hex(d[0].idcode, 8) + hex(d[1].idcode, 8) + hex(d[2].idcode, 8)};
  for (int n = 0; n < 3; n++) {
    const uint32_t id = d[size_t(2 - n)].idcode;
    expected << QStringLiteral("device %1: %2 $%3").arg(n).arg(int32_t(id)).arg(hex(id, 8));
  }
  EXPECT_EQ(r.printed(), expected);
  EXPECT_EQ(chain.state(), SoftwareTAPDevice::RunTestIdle);
}

TEST(STAPLChain, BypassDelaysDataByOneBitPerDevice)
{
  SoftwareTAPChain chain(threeDevices());
  const ScriptRun r = play(R"(ACTION A = P;
PROCEDURE P;
  BOOLEAN out[12];
  INTEGER ok;
  IRSCAN 17, $1FFFF;
  DRSCAN 12, #111111111111, CAPTURE out[], COMPARE #000111111111, #111111111111, ok;
  PRINT out[], " ", ok;
  DRSCAN 12, #111111111111, COMPARE #111111111111, #111111111111, ok;
  PRINT ok;
ENDPROC;
)",
                     &chain);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  // Each device in BYPASS adds one bit that captures 0: three zeros lead.
  uint32_t v = 0;
  for (int i = 0; i < 12; i++)
    v |= uint32_t(i >= int(chain.devices.size())) << i;
  EXPECT_EQ(r.printed(), (QStringList{QStringLiteral("$") + hex(v, 3) + QStringLiteral(" 1"), QStringLiteral("0")}));
}

TEST(STAPLChain, StopStatesLeaveTheTapWhereTheScriptAsks)
{
  for (const auto &[stop, state] : std::vector<std::pair<const char *, SoftwareTAPDevice::State>>{
           {"IRPAUSE", SoftwareTAPDevice::PauseIR},
           {"DRPAUSE", SoftwareTAPDevice::PauseDR},
           {"RESET", SoftwareTAPDevice::TestLogicReset},
           {"IDLE", SoftwareTAPDevice::RunTestIdle}}) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(QStringLiteral("ACTION A = P;\nPROCEDURE P;\n  DRSTOP %1;\n  DRSCAN 96, $0;\nENDPROC;\n")
                           .arg(QLatin1String(stop)),
                       &chain);
    ASSERT_EQ(r.code, 0) << stop << ": " << r.failure.toStdString();
    EXPECT_EQ(chain.state(), state) << stop;
  }
}

TEST(STAPLChain, WaitClocksTheChainAndWaitsInRealTime)
{
  // Cycles: the chain is clocked that many times in the wait state.
  auto idleClocks = [](const char *wait) {
    SoftwareTAPChain chain(threeDevices());
    const ScriptRun r = play(QStringLiteral("ACTION A = P;\nPROCEDURE P;\n  STATE IDLE;\n  %1\nENDPROC;\n").arg(wait), &chain);
    EXPECT_EQ(r.code, 0) << wait << ": " << r.failure.toStdString();
    return chain.devices[0].idleClocks;
  };
  EXPECT_EQ(idleClocks("WAIT 250 CYCLES;") - idleClocks("WAIT 0 CYCLES;"), 250);
  EXPECT_EQ(idleClocks("WAIT IDLE, 40 CYCLES, IDLE;") - idleClocks("WAIT IDLE, 0 CYCLES, IDLE;"), 40);

  RecordingChain paused(threeDevices());
  ScriptRun r = play("ACTION A = P;\nPROCEDURE P;\n  WAIT DRPAUSE, 10 CYCLES, DRPAUSE;\nENDPROC;\n", &paused);
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  EXPECT_EQ(paused.state(), SoftwareTAPDevice::PauseDR);
  EXPECT_GE(std::count(paused.visited.begin(), paused.visited.end(), SoftwareTAPDevice::PauseDR), 10);

  // Time: the run takes at least the microseconds asked for.
  SoftwareTAPChain chain(threeDevices());
  const auto start = std::chrono::steady_clock::now();
  r = play("ACTION A = P;\nPROCEDURE P;\n  WAIT 60000 USEC;\n  WAIT 5 CYCLES, 20000 USEC;\nENDPROC;\n", &chain);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(r.code, 0) << r.failure.toStdString();
  EXPECT_GE(elapsed, std::chrono::milliseconds(80));
  EXPECT_EQ(chain.state(), SoftwareTAPDevice::RunTestIdle);
}
