/*
 * Feeds hand-made target descriptions to the register model's build function and checks which
 * groups, registers, fields and trigger resources come out. No target or window is involved: the
 * version and the configuration words alone decide the result. The lookup helpers return pointers
 * into the list that build returned, so that list has to stay alive and unchanged while a result
 * is in use. Most checks come in pairs, the last register that must exist and the first that must
 * not, which pins each count from both sides.
 */
#include "ETMRegisterModel.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The result points into the caller's list and must not outlive it; null means that the group is
// absent.
const ETMGroup *group(const QList<ETMGroup> &groups, const QString &name)
{
  for (const ETMGroup &g : groups)
    if (g.name == name)
      return &g;
  return nullptr;
}

// Searches the groups in order and returns the first register of that name, whichever group holds
// it.
const ETMRegister *reg(const QList<ETMGroup> &groups, const QString &name)
{
  for (const ETMGroup &g : groups)
    for (const ETMRegister &r : g.registers)
      if (r.name == name)
        return &r;
  return nullptr;
}

// A null register gives an empty list, so a missing register fails the comparison of names instead
// of crashing the test.
QStringList fieldNames(const ETMRegister *r)
{
  QStringList names;
  if (r)
    for (const ETMField &f : r->fields)
      names << f.name;
  return names;
}

QStringList registerNames(const ETMGroup *g)
{
  QStringList names;
  if (g)
    for (const ETMRegister &r : g->registers)
      names << r.name;
  return names;
}

// Everything but the ETM part keeps its default, so the groups that come out depend on these five
// values alone.
ETMTargetDescription etmOnly(int version, uint32_t ccr, uint32_t ccer = 0, uint32_t idr = 0, uint32_t scr = 0)
{
  ETMTargetDescription t;
  t.hasETM = true;
  t.etm.version = version;
  t.etm.ccr = ccr;
  t.etm.ccer = ccer;
  t.etm.idr = idr;
  t.etm.scr = scr;
  return t;
}

// An ETMv1.0 without ETM ID: the first ETMCR fields, the three port sizes,
// ETMCCR with its protocol version, no ETMSR, ETMSCR, ETMSYNCFR or ETMIDR.
TEST(ETMRegisterModel, ETMv1WithoutIdentification)
{
  // The low four bits of the ETMCCR value count pairs of address comparators. Here they hold 1,
  // which makes two comparators: ETMACVR2 exists and ETMACVR3 does not. Bit 31, which announces an
  // ETMIDR, is clear.
  const auto groups = ETMRegisterModel::build(etmOnly(ETMConfiguration::V1_0, 0x00000001));
  const ETMRegister *cr = reg(groups, "ETMCR");
  ASSERT_TRUE(cr);
  EXPECT_EQ(fieldNames(cr), (QStringList{"MonitorCPRT", "Data access", "Port size", "Stall processor (FIFOFULL)",
                                         "Branch output", "Debug request control", "ETM port select (ETMEN)",
                                         "Cycle-accurate tracing"}));
  EXPECT_EQ(cr->fields[2].values.size(), 3);
  EXPECT_EQ(cr->fields[2].extensionWidth, 0);
  EXPECT_TRUE(fieldNames(reg(groups, "ETMCCR")).contains("Protocol version"));
  EXPECT_EQ(reg(groups, "ETMCCR")->access, 1);
  for (const char *absent : {"ETMSR", "ETMSCR", "ETMSYNCFR", "ETMIDR", "ETMTSSCR", "ETMOSLAR"})
    EXPECT_FALSE(reg(groups, absent)) << absent;
  EXPECT_FALSE(group(groups, "ETM Management"));
  EXPECT_TRUE(reg(groups, "ETMACVR2"));
  EXPECT_FALSE(reg(groups, "ETMACVR3"));
}

// An ETMv3.5: timestamp and VMID fields, the eleven-value port size with
// bit 21, ETMTSEVR, ETMAUXCR, ETMIDR2 and the management group with LAR as
// a Read/Write row.
TEST(ETMRegisterModel, ETMv35)
{
  const auto groups =
      ETMRegisterModel::build(etmOnly(ETMConfiguration::V3_5, 0x8C802004, 0x00000000, 0x4114F250, 0x00000F00));
  const QStringList cr = fieldNames(reg(groups, "ETMCR"));
  EXPECT_TRUE(cr.contains("Timestamp enable"));
  EXPECT_TRUE(cr.contains("VMID trace enable"));
  const ETMField &port = reg(groups, "ETMCR")->fields[2];
  EXPECT_EQ(port.name, "Port size");
  EXPECT_EQ(port.values.size(), 11);
  EXPECT_EQ(port.extensionLow, 21);
  // The port size is split over the register: bits 4 to 6 give its low three bits and bit 21 the
  // fourth. With bit 21 alone set the joined value is 8, and valueName expects this joined value,
  // not the register word.
  EXPECT_EQ(port.valueIn(1u << 21), 8u);
  EXPECT_EQ(port.valueName(port.valueIn(1u << 21)), "1-bit port");
  for (const char *present : {"ETMTSEVR", "ETMAUXCR", "ETMIDR2", "ETMIDR", "ETMCCER", "ETMTRACEIDR"})
    EXPECT_TRUE(reg(groups, present)) << present;
  const ETMGroup *management = group(groups, "ETM Management");
  ASSERT_TRUE(management);
  EXPECT_EQ(registerNames(management).mid(0, 6),
            (QStringList{"ETMOSLAR", "ETMOSLSR", "ETMOSSRR", "ETMPDSR", "ETMPDCR", "ITCTRL"}));
  const ETMRegister *lar = reg(groups, "LAR");
  ASSERT_TRUE(lar);
  EXPECT_EQ(lar->access, 0);
  // ETM registers are numbered by word, so LAR at byte offset 0xFB0 has the index 0xFB0 / 4 =
  // 1004.
  EXPECT_EQ(lar->index, 1004u);
  // ETMIDR's alternative branch encoding bit.
  ETMConfiguration c;
  // Bit 20 of ETMIDR counts only while bit 31 of ETMCCR says that the register exists. The second
  // check leaves the ID bit set and clears ETMCCR, so the answer turns false.
  c.ccr = 0x80000000;
  c.idr = 1u << 20;
  EXPECT_TRUE(c.alternativeBranchEncoding());
  c.ccr = 0;
  EXPECT_FALSE(c.alternativeBranchEncoding());
}

// Comparators, data comparators, sequencer and a reduced counter.
TEST(ETMRegisterModel, CountsShapeTheResourcesAndRows)
{
  // 4 pairs, 2 data comparators, 2 counters, sequencer; ETM ID with a reduced
  // function counter.
  QList<QPair<QString, int>> resources;
  // 0x80014024 taken apart: the low digit 4 is the pairs, the next digit 2 the data comparators,
  // bits 13 to 15 hold 2 counters, bit 16 is the sequencer and bit 31 the ETM ID. Bit 27 of
  // ETMCCER marks the reduced counter.
  const auto groups = ETMRegisterModel::build(
      etmOnly(ETMConfiguration::V3_3, 0x80014024, 1u << 27), &resources);
  ASSERT_GE(resources.size(), 12);
  EXPECT_EQ(resources[0], qMakePair(QString("Single address comparator 1"), 0));
  EXPECT_EQ(resources[7], qMakePair(QString("Single address comparator 8"), 7));
  // The number of a resource is not its place in the list: range comparators start at 16 however
  // many single comparators precede them, so entry 8 has the number 16.
  EXPECT_EQ(resources[8], qMakePair(QString("Address range comparator 1"), 16));
  EXPECT_EQ(resources[11], qMakePair(QString("Address range comparator 4"), 19));
  int sequencer = 0;
  // The counter advances once for each state found, so the states must be numbered 80, 81 and 82
  // in list order.
  for (const auto &r : resources)
    if (r.first.startsWith("Sequencer in state"))
      EXPECT_EQ(r.second, 80 + sequencer++);
  EXPECT_EQ(sequencer, 3);
  EXPECT_EQ(resources.last(), qMakePair(QString("Hard-wired input (always true)"), 111));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(reg(groups, QStringLiteral("ETMACVR%1").arg(k + 1))->index, uint32_t(16 + k));
    EXPECT_EQ(reg(groups, QStringLiteral("ETMACTR%1").arg(k + 1))->index, uint32_t(32 + k));
  }
  EXPECT_FALSE(reg(groups, "ETMACVR9"));
  // Data comparators go with every second address comparator, so two of them are numbered 1 and 3.
  // Their indexes keep the gap: 48 and 50 for the values, 64 and 66 for the masks.
  EXPECT_EQ(reg(groups, "ETMDCVR1")->index, 48u);
  EXPECT_EQ(reg(groups, "ETMDCVR3")->index, 50u);
  EXPECT_EQ(reg(groups, "ETMDCMR1")->index, 64u);
  EXPECT_EQ(reg(groups, "ETMDCMR3")->index, 66u);
  EXPECT_FALSE(reg(groups, "ETMDCVR2"));
  // The reduced counter is the first one and keeps only its reload value register, while counter 2
  // has the full set of four.
  EXPECT_TRUE(reg(groups, "ETMCNTRLDVR1"));
  EXPECT_FALSE(reg(groups, "ETMCNTENR1"));
  EXPECT_FALSE(reg(groups, "ETMCNTVR1"));
  for (const char *present : {"ETMCNTRLDVR2", "ETMCNTENR2", "ETMCNTRLDEVR2", "ETMCNTVR2", "ETMSQR", "ETMSQ13EVR"})
    EXPECT_TRUE(reg(groups, present)) << present;
  // The event fields carry the resource list.
  const ETMRegister *trigger = reg(groups, "ETMTRIGGER");
  ASSERT_EQ(fieldNames(trigger), (QStringList{"Resource A", "Resource B", "Function"}));
  EXPECT_EQ(trigger->fields[0].values, resources);
  // 17 is looked up as a resource number, 16 + 1, and therefore names the second range comparator.
  EXPECT_EQ(trigger->fields[0].valueName(17), "Address range comparator 2");

  // Without the sequencer: no states.
  resources.clear();
  // The same counts with bit 16 clear. The list is emptied first because the earlier build left
  // sequencer states in it.
  ETMRegisterModel::build(etmOnly(ETMConfiguration::V3_3, 0x00004024), &resources);
  for (const auto &r : resources)
    EXPECT_FALSE(r.first.startsWith("Sequencer"));
}

// ARMv7-M: DWT comparators by NUMCOMP, FP_COMP fields by FP_CTRL's revision;
// the TPIU of an ARMv7-M core with ACPR and SSPR only.
TEST(ETMRegisterModel, ARMv7MDebugAndTPIU)
{
  ETMTargetDescription t;
  t.debug = ETMTargetDescription::ARMv7M;
  t.coreSight = true;
  t.hasTPIU = true;
  t.hasITM = true;
  t.dwtCtrl = 0x40000000;
  // The top digit of FP_CTRL is the revision. Revision 1 leaves the FP_COMP rows without fields;
  // the later value with revision 0 splits them into two.
  t.fpCtrl = 0x10000260;
  auto groups = ETMRegisterModel::build(t);
  for (int n = 0; n < 4; ++n)
    EXPECT_TRUE(reg(groups, QStringLiteral("DWT_COMP%1").arg(n)));
  EXPECT_FALSE(reg(groups, "DWT_COMP4"));
  const ETMRegister *function3 = reg(groups, "DWT_FUNCTION3");
  ASSERT_TRUE(function3);
  // Component 0 is indexed by full address, not by word number. Each comparator takes 16 bytes, so
  // DWT_FUNCTION3 is at 0xE0001020 + 48 + 8 = 0xE0001058.
  EXPECT_EQ(function3->index, 0xE0001020u + 3 * 16 + 8);
  EXPECT_EQ(function3->component, 0);
  const ETMField &range = function3->fields[0];
  // The field joins FUNCTION in the low bits with EMITRANGE in bit 5, so 0x21 means function 1
  // with EMITRANGE set.
  EXPECT_EQ(range.valueName(range.valueIn(0x21)), "EMITRANGE=1, emit address offset through ITM");
  EXPECT_TRUE(reg(groups, "FP_COMP5"));
  EXPECT_FALSE(reg(groups, "FP_COMP6"));
  EXPECT_TRUE(reg(groups, "FP_COMP0")->fields.isEmpty());
  t.fpCtrl = 0x00000020;
  // Replacing the list ends the life of what function3 and range refer to, so neither is used from
  // here on.
  groups = ETMRegisterModel::build(t);
  EXPECT_EQ(fieldNames(reg(groups, "FP_COMP1")), (QStringList{"COMP+ENABLE", "REPLACE"}));
  EXPECT_TRUE(reg(groups, "ACPR"));
  EXPECT_TRUE(reg(groups, "SSPR"));
  for (const char *absent : {"Supported Trigger Modes", "TPRCR", "EXTCTL_In_Port"})
    EXPECT_FALSE(reg(groups, absent)) << absent;
  EXPECT_EQ(registerNames(group(groups, "ITM")).size(), 35); // 32 stimulus ports, TER0, TPR, TCR

  t.debug = ETMTargetDescription::ARMv7AR;
  // DBGDIDR holds both counts less one: the top digit 1 means two watchpoints, the next digit 5
  // six breakpoints. The last registers are therefore DBGWCR1 and DBGBVR5.
  t.dbgdidr = 0x15000000;
  groups = ETMRegisterModel::build(t);
  EXPECT_FALSE(reg(groups, "ACPR"));
  EXPECT_TRUE(reg(groups, "Supported Trigger Modes"));
  EXPECT_TRUE(reg(groups, "EXTCTL_Out_Port"));
  EXPECT_TRUE(reg(groups, "DBGBVR5"));
  EXPECT_FALSE(reg(groups, "DBGBVR6"));
  EXPECT_TRUE(reg(groups, "DBGWCR1"));
  EXPECT_FALSE(reg(groups, "DBGWCR2"));
  EXPECT_TRUE(group(groups, "Debug Management"));
}

// The description leaves coreSight unset, so the trace buffer has its identification but neither
// the formatter status nor a management group.
TEST(ETMRegisterModel, EmbeddedICEAndTraceBuffer)
{
  ETMTargetDescription t;
  t.debug = ETMTargetDescription::EmbeddedICE;
  t.hasTraceBuffer = true;
  const auto groups = ETMRegisterModel::build(t);
  EXPECT_EQ(registerNames(group(groups, "Watchpoint 1")).first(), "Watchpoint 1 Address Value");
  // The registers of watchpoint 1 start at 16 and the control value is the fifth of them, hence
  // 20.
  EXPECT_EQ(reg(groups, "Watchpoint 1 Control Value")->index, 20u);
  EXPECT_TRUE(reg(groups, "Identification"));
  EXPECT_FALSE(reg(groups, "Formatter and Flush Status"));
  EXPECT_FALSE(group(groups, "ETB Management"));
}

} // namespace
