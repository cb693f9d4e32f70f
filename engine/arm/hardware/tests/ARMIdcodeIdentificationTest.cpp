// The core and debug interface a JTAG IDCODE names, checked against the
// IDCODEs that OpenOCD's target configurations expect of real chips and
// the target type and instruction-register length they give those chips;
// and the choice a connection makes between the project's core and the
// one the IDCODE names.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "ARMHardwareTargetInterface.h"
#include "ARMIdcodeIdentification.h"

namespace {

const QString kOpenOCDTargets = QStringLiteral("/usr/share/openocd/scripts/target/");

QString readConfig(const QString &name)
{
  QFile f(kOpenOCDTargets + name);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(f.readAll());
}

// The IDCODEs a configuration sets for its core's tap.
std::vector<uint32_t> configIdcodes(const QString &text, const QString &pattern)
{
  std::vector<uint32_t> ids;
  const QRegularExpression re(pattern);
  for (auto it = re.globalMatch(text); it.hasNext();)
    ids.push_back(it.next().captured(1).toUInt(nullptr, 16));
  return ids;
}

// The debug-interface type OpenOCD's target type (and the tap's
// instruction register length) calls for, and whether a core type is one
// the target type drives.
int interfaceForOpenOCDTarget(const QString &type, int irLength)
{
  if (type == QLatin1String("arm7tdmi"))
    return 1;
  if (type == QLatin1String("arm920t") || type == QLatin1String("arm926ejs") || type == QLatin1String("arm966e"))
    return 2;
  if (type == QLatin1String("xscale"))
    return irLength == 7 ? 4 : 3;
  if (type == QLatin1String("cortex_m") || type == QLatin1String("cortex_a"))
    return 5;
  if (type == QLatin1String("arm11"))
    return 6;
  return -1;
}
bool coreIsOpenOCDTarget(int core, const QString &type)
{
  if (type == QLatin1String("arm7tdmi"))
    return core >= 1 && core <= 3;
  if (type == QLatin1String("arm926ejs"))
    return core == 8;
  if (type == QLatin1String("arm966e"))
    return core == 6;
  if (type == QLatin1String("arm11"))
    return core >= 9 && core <= 12;
  if (type == QLatin1String("xscale"))
    return core == 28;
  return false;
}

} // namespace

TEST(ARMIdcodeIdentification, RealChipsIdcodesNameTheirCoresAsOpenOCDsConfigurationsDo)
{
  if (readConfig(QStringLiteral("at91sam9.cfg")).isEmpty())
    GTEST_SKIP() << "OpenOCD's target configurations not found";
  struct Row
  {
    const char *config;      // the chip's configuration
    const char *typeConfig;  // where its target type and tap are (a shared file)
    const char *idPattern;
  };
  const char *const cpuTapId = "set\\s+_CPUTAPID\\d?\\s+(0x[0-9a-fA-F]{8})";
  const char *const lpcIds = "setup_lpc2xxx\\s+\\S+\\s+\"?(0x[0-9a-fA-F]{8})";
  const Row rows[] = {
      {"at91sam7x256.cfg", nullptr, cpuTapId},   // ARM7TDMI, Atmel
      {"at91r40008.cfg", nullptr, cpuTapId},     // ARM7TDMI, version 1
      {"str710.cfg", nullptr, cpuTapId},         // ARM7TDMI, ST
      {"aduc702x.cfg", nullptr, cpuTapId},       // ARM7TDMI, ADI
      {"lpc2148.cfg", "lpc2xxx.cfg", lpcIds},    // ARM7TDMI-S, first of two
      {"lpc2148.cfg", "lpc2xxx.cfg", "(0x4f1f0f0f)\""},
      {"lpc2378.cfg", "lpc2xxx.cfg", lpcIds},    // ARM7TDMI-S r4
      {"at91sam9.cfg", nullptr, cpuTapId},       // ARM926EJ-S, Atmel
      {"imx27.cfg", nullptr, "set\\s+_CPUTAPID\\s+(0x[0-9a-fA-F]{8})"},
      {"imx21.cfg", nullptr, cpuTapId},          // ARM926EJ-S, Freescale
      {"nuc910.cfg", nullptr, cpuTapId},         // ARM926EJ-S, ARM's code
      {"str912.cfg", nullptr, "set\\s+_CPUTAPID\\s+(0x[0-9a-fA-F]{8})"}, // ARM966E-S
      {"samsung_s3c6410.cfg", nullptr, "set\\s+_CPUTAPID\\s+(0x[0-9a-fA-F]{8})"}, // ARM1176JZF-S
      {"imx31.cfg", nullptr, "set\\s+_CPUTAPID\\s+(0x[0-9a-fA-F]{8})"},          // ARM1136JF-S
      {"c100.cfg", nullptr, "set\\s+_CPUTAPID\\s+(0x[0-9a-fA-F]{8})"},           // ARM1136
      {"pxa255.cfg", nullptr, cpuTapId},         // XScale, 5-bit IR
      {"pxa270.cfg", nullptr, cpuTapId},         // XScale, 7-bit IR, three steppings
      {"ixp42x.cfg", nullptr, cpuTapId},         // XScale, 7-bit IR, six
      {"at91sam3XXX.cfg", nullptr, cpuTapId},    // Cortex-M3's JTAG-DP
  };
  int checked = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.config);
    const QString text = readConfig(QString::fromLatin1(row.config));
    const QString typeText = row.typeConfig ? readConfig(QString::fromLatin1(row.typeConfig)) : text;
    ASSERT_FALSE(text.isEmpty());
    const auto target = QRegularExpression(QStringLiteral("target create \\S+ (\\w+)")).match(typeText);
    ASSERT_TRUE(target.hasMatch());
    const QString type = target.captured(1);
    // The core tap's instruction register: the newtap (or swj_newdap)
    // line that names the cpu.
    const auto tap = QRegularExpression(QStringLiteral("(?:newtap|newdap) \\S+ cpu -irlen (\\d+)")).match(typeText);
    ASSERT_TRUE(tap.hasMatch());
    const int wantInterface = interfaceForOpenOCDTarget(type, tap.captured(1).toInt());
    ASSERT_GE(wantInterface, 0) << type.toStdString();
    const std::vector<uint32_t> ids = configIdcodes(text, QString::fromLatin1(row.idPattern));
    ASSERT_FALSE(ids.empty());
    for (uint32_t id : ids) {
      SCOPED_TRACE(QString::asprintf("IDCODE 0x%08x", id).toStdString());
      const ARMIdcodeIdentification found(id);
      EXPECT_TRUE(found.wellFormed());
      ASSERT_TRUE(found.known());
      EXPECT_EQ(found.debugInterfaceType(), wantInterface) << type.toStdString();
      EXPECT_FALSE(found.name().isEmpty());
      if (wantInterface == 5) {
        EXPECT_TRUE(found.coreTypes().empty()) << "a debug port does not name its core";
      } else {
        ASSERT_FALSE(found.coreTypes().empty());
        for (int core : found.coreTypes())
          EXPECT_TRUE(coreIsOpenOCDTarget(core, type)) << core << " for " << type.toStdString();
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 25);
}

TEST(ARMIdcodeIdentification, FieldsAndWordsThatAreNoKnownIdcode)
{
  // IEEE 1149.1: version 31:28, part 27:12, manufacturer 11:1, bit 0 set.
  const ARMIdcodeIdentification pxa(0x69264013u);
  EXPECT_EQ(pxa.version(), 6u);
  EXPECT_EQ(pxa.partNumber(), 0x9264u);
  EXPECT_EQ(pxa.manufacturer(), 0x009u);
  const ARMIdcodeIdentification arm7(0x3F0F0F0Fu);
  EXPECT_EQ(arm7.manufacturer(), 0x787u);
  EXPECT_EQ(arm7.partNumber(), 0xF0F0u);
  struct Case
  {
    uint32_t idcode;
    bool wellFormed;
    const char *why;
  };
  const Case cases[] = {
      {0x00000000u, false, "a bypass bit"},
      {0xFFFFFFFFu, false, "TDO stuck high"},
      {0x3F0F0F0Eu, false, "bit 0 clear"},
      {0x792640FFu, false, "the reserved manufacturer code 0x7F"},
      {0x69264015u, true, "Intel's XScale part under another manufacturer"},
      {0x1ba01477u, true, "a SW-DP's DPIDR is no JTAG IDCODE"},
      {0x0032409du, true, "a Samsung part number of an ARM920T chip"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    const ARMIdcodeIdentification id(c.idcode);
    EXPECT_EQ(id.wellFormed(), c.wellFormed);
    EXPECT_FALSE(id.known());
    EXPECT_EQ(id.debugInterfaceType(), -1);
  }
}

TEST(ARMIdcodeIdentification, TheConnectionFollowsTheIdcodeUnlessTheProjectChose)
{
  struct Case
  {
    const char *what;
    uint32_t idcode;
    int chosenCore;
    bool coreChosen;
    const char *interfaceText;
    const char *chosenName;
    int wantCore, wantInterface;
    bool warns, notes;
    const char *failureDetail; // a part of it, or "" for none
  };
  const Case cases[] = {
      // The program file's guess (no core, or an architecture only) gives way.
      {"ARM926 chain, no core", 0x0792603Fu, 0, false, "Default", "", 8, 2, false, true, ""},
      {"XScale chain, no core", 0x69264013u, 0, false, "Default", "", 28, 3, false, true, ""},
      {"PXA27x chain, no core", 0x49265013u, 0, false, "Default", "", 28, 4, false, true, ""},
      {"ARM7 chain, guessed ARM926", 0x3F0F0F0Fu, 8, false, "Default", "ARM926EJ-S", 1, 1, false, true, ""},
      {"ARM7TDMI-S part, guessed ARM7TDMI-S", 0x4F1F0F0Fu, 2, false, "Default", "ARM7TDMI-S", 2, 1, false, false, ""},
      {"JTAG-DP, guessed Cortex-M3", 0x4BA00477u, 16, false, "Default", "Cortex-M3", 16, 5, false, false, ""},
      // The project's core agrees: nothing to say.
      {"ARM926 chosen on ARM926", 0x0792603Fu, 8, true, "Default", "ARM926EJ-S", 8, 2, false, false, ""},
      {"XScale chosen on PXA255", 0x69264013u, 28, true, "Default", "XScale", 28, 3, false, false, ""},
      {"XScale chosen on PXA27x", 0x79265013u, 28, true, "Default", "XScale", 28, 4, false, true, ""},
      {"ARM7TDMI chosen on a -S part", 0x3F0F0F0Fu, 2, true, "Default", "ARM7TDMI-S", 2, 1, false, false, ""},
      {"both chosen on XScale", 0x69264013u, 28, true, "XScale", "XScale", 28, 3, false, false, ""},
      // The project's choice disagrees: it stands, with a warning.
      {"ARM7TDMI chosen on ARM926", 0x0792603Fu, 1, true, "Default", "ARM7TDMI", 1, 1, true, false,
       "IDCODE 0x0792603f read names ARM926EJ-S (ARM9TDI debug interface), ARM7TDMI (ARM7TDI debug interface) "
       "expected"},
      {"Cortex-M3 chosen on ARM7", 0x3F0F0F0Fu, 16, true, "Default", "Cortex-M3", 16, 5, true, false,
       "IDCODE 0x3f0f0f0f read names ARM7TDMI"},
      {"ARM9TDI interface chosen on ARM7", 0x3F0F0F0Fu, 0, false, "ARM9TDI", "", 1, 2, true, false,
       "a core on the ARM9TDI debug interface expected"},
      // An IDCODE no table names: the project's choice, and the message
      // of a failing connection says what was read.
      {"unknown part", 0x0032409Du, 4, true, "Default", "ARM920T", 4, 2, false, false,
       "IDCODE 0x0032409d read, ARM920T (ARM9TDI debug interface) expected"},
      {"unknown part, no core", 0x05B0203Fu, 0, false, "Default", "", 0, 1, false, false,
       "IDCODE 0x05b0203f read, a core on the ARM7TDI debug interface expected"},
      // Nothing read (SWD, or devices between the target and TDO).
      {"no IDCODE", 0, 16, true, "Default", "Cortex-M3", 16, 5, false, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto choice = ARMHardwareTargetInterface::chooseCore(c.idcode, c.chosenCore, c.coreChosen,
                                                              QString::fromLatin1(c.interfaceText),
                                                              QString::fromLatin1(c.chosenName));
    EXPECT_EQ(choice.coreType, c.wantCore);
    EXPECT_EQ(choice.debugInterfaceType, c.wantInterface);
    EXPECT_EQ(!choice.warning.isEmpty(), c.warns) << choice.warning.toStdString();
    if (c.warns)
      EXPECT_TRUE(choice.warning.startsWith(QStringLiteral("warning: IDCODE "))) << choice.warning.toStdString();
    EXPECT_EQ(!choice.note.isEmpty(), c.notes) << choice.note.toStdString();
    if (*c.failureDetail)
      EXPECT_TRUE(choice.failureDetail.contains(QString::fromLatin1(c.failureDetail)))
          << choice.failureDetail.toStdString();
    else
      EXPECT_TRUE(choice.failureDetail.isEmpty()) << choice.failureDetail.toStdString();
  }
}
