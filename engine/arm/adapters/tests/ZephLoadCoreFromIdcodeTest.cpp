// zephload from the install tree with the ARM7TDMI, ARM926EJ-S and XScale
// (PXA255) models behind the ZY1000 network probe and nothing but the
// program file, or a core given on the command line, to say which core it
// is: where the IDCODE read names the core, the connection follows it and
// the program is loaded (the model's memory then holds the bytes objcopy
// made of the ELF file); a core given on the command line stands, with a
// warning when the IDCODE names another, and a connection that fails
// says the IDCODE read and the core expected; a program built for a core
// the chip's cannot run is refused by name.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <memory>

#include "EmbeddedICEModel.h"
#include "XScaleDebugModel.h"
#include "ZY1000Server.h"

#if defined(MORVALEN_INSTALL_TREE) && defined(PROGRAM_FOR_CORE_PREFIX) && defined(ARM7_PROGRAM) && \
    defined(WIRE_PROGRAM)
namespace {

QString runZephload(const QStringList &args, int &exitCode)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephload"), args);
  p.closeWriteChannel();
  if (!p.waitForFinished(180000)) {
    p.kill();
    p.waitForFinished();
  }
  exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAll());
}

QByteArray fileBytes(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Chip { ARM7TDMI, ARM926EJS, PXA255 };

struct Case
{
  const char *what;
  Chip chip;
  QString elf, bin; // the program, and objcopy's image of it (empty: not loaded)
  QStringList properties;
  bool works;
  QStringList said;     // lines or parts of lines zephload prints
  QStringList notSaid;
};

} // namespace

TEST(ZephLoadCoreFromIdcode, TheChipsIdcodeNamesTheCoreUnlessTheCommandLineDoes)
{
  const QString arm926 = QStringLiteral(PROGRAM_FOR_CORE_PREFIX "arm926ej-s");
  const QString xscale = QStringLiteral(PROGRAM_FOR_CORE_PREFIX "xscale");
  const QString arm7 = QStringLiteral(ARM7_PROGRAM);
  const QString cortexM3 = QStringLiteral(WIRE_PROGRAM);
  const QString coreType = QStringLiteral("arm_core_type=");
  const Case cases[] = {
      {"ARM926EJ-S program on the ARM926EJ-S", Chip::ARM926EJS, arm926 + ".elf", arm926 + ".bin", {}, true, {},
       {"warning", "error"}},
      {"ARM7TDMI program on the ARM926EJ-S", Chip::ARM926EJS, arm7 + ".elf", arm7 + ".bin", {}, true, {},
       {"warning", "error"}},
      {"XScale program on the PXA255", Chip::PXA255, xscale + ".elf", xscale + ".bin", {}, true, {},
       {"warning", "error"}},
      {"the XScale core alone on the command line", Chip::PXA255, arm7 + ".elf", arm7 + ".bin",
       {coreType + "XScale"}, true, {}, {"warning", "error"}},
      {"ARM7TDMI program on the ARM7TDMI", Chip::ARM7TDMI, arm7 + ".elf", arm7 + ".bin", {}, true, {},
       {"warning", "error"}},
      {"ARM7TDMI on the command line, an ARM926EJ-S on the chain", Chip::ARM926EJS, arm7 + ".elf", QString(),
       {coreType + "ARM7TDMI"}, false,
       {"warning: IDCODE 0x0792603f names ARM926EJ-S (ARM9TDI debug interface); connecting to the chosen ARM7TDMI "
        "(ARM7TDI debug interface)",
        "error: Target not responding: IDCODE 0x0792603f read names ARM926EJ-S (ARM9TDI debug interface), ARM7TDMI "
        "(ARM7TDI debug interface) expected"},
       {}},
      {"Cortex-M3 program on the ARM7TDMI", Chip::ARM7TDMI, cortexM3 + ".elf", QString(), {}, false,
       {"is built for ARMv7-M and cannot run on the target's core ARM7TDMI"}, {"SW-DP", "warning"}},
      {"Cortex-M3 on the command line, an ARM7TDMI on the chain", Chip::ARM7TDMI, cortexM3 + ".elf", QString(),
       {coreType + "Cortex-M3"}, false,
       {"warning: IDCODE 0x3f0f0f0f names ARM7TDMI (ARM7TDI debug interface); connecting to the chosen Cortex-M3 "
        "(ADIv5 debug interface)",
        "IDCODE 0x3f0f0f0f read names ARM7TDMI (ARM7TDI debug interface), Cortex-M3 (ADIv5 debug interface) "
        "expected"},
       {"SW-DP"}},
      {"ARM926EJ-S program on the ARM7TDMI", Chip::ARM7TDMI, arm926 + ".elf", QString(), {}, false,
       {"is built for ARMv5TEJ", "cannot run on the target's core ARM7TDMI"}, {"warning"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<EmbeddedICEModel> ice;
    std::unique_ptr<XScaleDebugModel> pxa;
    ZY1000Server server;
    if (c.chip == Chip::PXA255) {
      pxa = std::make_unique<XScaleDebugModel>(XScaleDebugModel::Options());
      server.pins = pxa.get();
    } else {
      EmbeddedICEModel::Options o;
      o.arm926 = c.chip == Chip::ARM926EJS;
      ice = std::make_unique<EmbeddedICEModel>(o);
      server.pins = ice.get();
    }
    server.start();
    QStringList args{QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                     QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                     QStringLiteral("Port=%1").arg(server.boundPort())};
    for (const QString &p : c.properties)
      args << QStringLiteral("-setprop") << p;
    args << c.elf;
    int code = -1;
    const QString out = runZephload(args, code);
    server.finish();
    SCOPED_TRACE(out.toStdString());
    if (c.works)
      EXPECT_EQ(code, 0);
    else
      EXPECT_NE(code, 0);
    for (const QString &s : c.said)
      EXPECT_TRUE(out.contains(s)) << s.toStdString();
    for (const QString &s : c.notSaid)
      EXPECT_FALSE(out.contains(s, Qt::CaseInsensitive)) << s.toStdString();
    if (c.bin.isEmpty())
      continue;
    // The program (linked at 0x10000) is in the chip's memory.
    const QByteArray image = fileBytes(c.bin);
    ASSERT_GE(image.size(), 64);
    int differences = 0;
    for (int i = 0; i + 4 <= image.size(); i += 4) {
      const uint32_t want = uint32_t(uint8_t(image[i])) | uint32_t(uint8_t(image[i + 1])) << 8 |
                            uint32_t(uint8_t(image[i + 2])) << 16 | uint32_t(uint8_t(image[i + 3])) << 24;
      const uint32_t at = 0x10000u + uint32_t(i);
      const uint32_t have = ice ? ice->readWord(at) : pxa->readWord(at);
      differences += have != want;
    }
    EXPECT_EQ(differences, 0) << "words of the program not in the chip's memory";
  }
}
#endif

#if defined(FAKE_PROBES) && defined(CORTEXA9_PROGRAM) && defined(WIRE_PROGRAM)
// A connection for which no debug interface can be made, or whose debug
// interface finds another core, says for which core (or, with none named,
// which architecture) on which debug interface, what the ROM table named,
// and the IDCODE the chain gave: 0x4ba00477, the JTAG-DP IDCODE of ARM's
// CoreSight DAP, which both chip models carry.
TEST(ZephLoadCoreFromIdcode, NoDebugInterfaceSaysForWhatAndWhatTheChainGave)
{
  struct Failing {
    const char *what;
    bool cortexA9; // the Cortex-A9 behind the parallel-port cable, else the Cortex-M3 behind the ZY1000
    QString elf;
    const char *said;
    QStringList more; // further options
  };
  const Failing cases[] = {
      {"a Cortex-A9 program naming no core on the Cortex-A9", true, QStringLiteral(CORTEXA9_PROGRAM ".elf"),
       "error: No ARM debug interface for an ARMv7A core with no core type named (arm_core_type) on the ADIv5 "
       "debug interface: IDCODE 0x4ba00477 read names CoreSight JTAG-DP on the ADIv5 debug interface"},
      {"an ARMv4T program on the Cortex-M3", false, QStringLiteral(ARM7_PROGRAM ".elf"),
       "error: No ARM debug interface for an ARMv4T core with no core type named (arm_core_type) on the ADIv5 "
       "debug interface: IDCODE 0x4ba00477 read names CoreSight JTAG-DP on the ADIv5 debug interface"},
      // The Cortex-M debug interface finds no core of its own on the
      // Cortex-A9: with no core named, no project property is to blame.
      {"a Cortex-M3 program naming no core on the Cortex-A9", true, QStringLiteral(WIRE_PROGRAM ".elf"),
       "error: Detected core type doesn't agree with the program file's architecture: the ROM table names no core "
       "debug component, not an M-profile one; an ARMv7M core with no core type named (arm_core_type) on the "
       "ADIv5 debug interface expected, IDCODE 0x4ba00477 read names CoreSight JTAG-DP on the ADIv5 debug "
       "interface"},
      {"a Cortex-M3 named for the Cortex-A9", true, QStringLiteral(WIRE_PROGRAM ".elf"),
       "error: Detected core type doesn't agree with debug interface type project property: the ROM table names no "
       "core debug component, not an M-profile one; Cortex-M3 on the ADIv5 debug interface expected, IDCODE "
       "0x4ba00477 read names CoreSight JTAG-DP on the ADIv5 debug interface",
       {QStringLiteral("-setprop"), QStringLiteral("arm_core_type=Cortex-M3")}},
      // The Cortex-A debug interface on the Cortex-M3 names the core it found.
      {"a Cortex-A9 named for the Cortex-M3", false, QStringLiteral(CORTEXA9_PROGRAM ".elf"),
       "error: Detected core type doesn't agree with debug interface type project property: the ROM table names a "
       "Cortex-M3 core, not a Cortex-A or Cortex-R one; Cortex-A9 on the ADIv5 debug interface expected, IDCODE "
       "0x4ba00477 read names CoreSight JTAG-DP on the ADIv5 debug interface",
       {QStringLiteral("-setprop"), QStringLiteral("arm_core_type=Cortex-A9")}},
  };
  for (const Failing &c : cases) {
    SCOPED_TRACE(c.what);
    int code = -1;
    QString out;
    if (c.cortexA9) {
      QProcess p;
      p.setProcessChannelMode(QProcess::MergedChannels);
      const QStringList args = QStringList{QStringLiteral("wiggler:0:cortex-a9"), QStringLiteral("-target"),
                                           QStringLiteral("wiggler20"), QStringLiteral("-setprop"),
                                           QStringLiteral("Parallel Port=/dev/parport-model")} +
                               c.more + QStringList{c.elf};
      p.start(QStringLiteral(FAKE_PROBES), args);
      p.closeWriteChannel();
      if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
      }
      code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
      out = QString::fromLocal8Bit(p.readAll());
    } else {
      ZY1000Server server;
      server.start();
      out = runZephload(QStringList{QStringLiteral("-target"), QStringLiteral("zylin_zy1000"), QStringLiteral("-setprop"),
                                    QStringLiteral("Hostname=127.0.0.1"), QStringLiteral("-setprop"),
                                    QStringLiteral("Port=%1").arg(server.boundPort())} +
                            c.more + QStringList{c.elf},
                        code);
      server.finish();
    }
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.contains(QLatin1String(c.said))) << c.said;
  }
}
#endif
