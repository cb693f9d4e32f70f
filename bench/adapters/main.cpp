// adapters_bench: bytes per second of MEM-AP block writes and reads through
// the engine and the debug wire model (pin-level and pipelined layers, JTAG
// and SWD), beside OpenOCD's load_image of the same amount over the same
// model served by remote bit-bang on 127.0.0.1; and a download and verify
// through the ZY1000 network probe's engine path beside OpenOCD's
// load_image and verify_image, each over a loopback socket.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "RemoteBitbangServer.h"
#include "WireRig.h"
#include "ZY1000Operations.h"
#include "ZY1000Server.h"

namespace {

struct Figure
{
  double writeBps = 0, readBps = 0;
  double clocksPerByte = 0;
};

Figure measure(bool swd, Layer layer, const std::vector<uint8_t> &data)
{
  WireRig r(swd, layer, {0xE7FE});
  r.connect();
  std::vector<uint8_t> back(data.size());
  Figure f;
  const uint64_t c0 = r.state.clocks;
  QElapsedTimer t;
  t.start();
  if (!r.adi->writeBytes(0x20000000u, uint32_t(data.size()), data.data()))
    std::fprintf(stderr, "write failed\n");
  f.writeBps = double(data.size()) / (double(t.nsecsElapsed()) / 1e9);
  t.restart();
  if (!r.adi->readBytes(0x20000000u, uint32_t(back.size()), back.data()) || back != data)
    std::fprintf(stderr, "read back differs\n");
  f.readBps = double(data.size()) / (double(t.nsecsElapsed()) / 1e9);
  f.clocksPerByte = double(r.state.clocks - c0) / double(2 * data.size());
  return f;
}

// Seconds of a download and of its verify by read-back through the ZY1000
// operations (as zephload's zylin_zy1000 kind uses them) and the ADIv5
// debug interface, to the model behind a ZY1000 server on 127.0.0.1.
struct Times
{
  double download = 0, verify = 0;
  int reads = 0;
};

Times zy1000Load(const std::vector<uint8_t> &data, QString &note)
{
  ZY1000Server server;
  server.start();
  ARMDState state;
  ARMDConfig config;
  config.configFlags = ARMD_FastMemory;
  ARMD_initZY1000Operations(&state, &config, QStringLiteral("127.0.0.1"), server.boundPort());
  state.operations.ARMD_open(&state, nullptr, &config, nullptr);
  TarvikADIv5DebugInterface::Host host;
  TarvikADIv5DebugInterface adi(&state, host);
  adi.connect(true, false);
  Times t;
  const int reads0 = server.reads.load();
  QElapsedTimer clock;
  clock.start();
  if (!adi.writeBytes(0x20000000u, uint32_t(data.size()), data.data()))
    note = "zy1000 download failed";
  t.download = double(clock.nsecsElapsed()) / 1e9;
  std::vector<uint8_t> back(data.size());
  clock.restart();
  if (!adi.readBytes(0x20000000u, uint32_t(back.size()), back.data()) || back != data)
    note = "zy1000 verify differs";
  t.verify = double(clock.nsecsElapsed()) / 1e9;
  t.reads = server.reads.load() - reads0;
  state.operations.ARMD_close(&state);
  server.finish();
  std::vector<uint8_t> inModel(data.size());
  server.model.readBytes(0x20000000u, uint32_t(inModel.size()), inModel.data());
  if (inModel != data)
    note = "zy1000 model differs";
  return t;
}

Times openocdLoadAndVerify(const std::vector<uint8_t> &data, QString &note)
{
  Times t;
  if (QString(ADAPTERBENCH_OPENOCD).isEmpty()) {
    note = "openocd not found";
    return t;
  }
  QTemporaryDir dir;
  const QString file = dir.path() + "/image.bin";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
  f.close();
  WireRig r(false, Layer::Pins, {0xE7FE});
  RemoteBitbangServer server(&r.wire);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ADAPTERBENCH_OPENOCD,
          {"-c", "adapter driver remote_bitbang", "-c", "remote_bitbang host 127.0.0.1", "-c",
           QString("remote_bitbang port %1").arg(server.port()), "-c", "transport select jtag", "-c",
           "jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477", "-c", "dap create cm3.dap -chain-position cm3.cpu",
           "-c", "target create cm3.cpu cortex_m -dap cm3.dap", "-c", "gdb_port disabled", "-c", "tcl_port disabled",
           "-c", "telnet_port disabled", "-c", "init", "-c", "halt", "-c",
           QString("load_image %1 0x20000000 bin").arg(file), "-c",
           QString("verify_image %1 0x20000000 bin").arg(file), "-c", "shutdown"});
  p.waitForFinished(600000);
  const QString out = QString::fromLocal8Bit(p.readAll());
  const auto m = QRegularExpression("downloaded (\\d+) bytes in ([0-9.]+)s").match(out);
  const auto v = QRegularExpression("verified (\\d+) bytes in ([0-9.]+)s").match(out);
  if (!m.hasMatch() || !v.hasMatch()) {
    note = "no figure from openocd";
    return t;
  }
  t.download = m.captured(2).toDouble();
  t.verify = v.captured(2).toDouble();
  return t;
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double openocdLoad(const std::vector<uint8_t> &data, QString &note)
{
  if (QString(ADAPTERBENCH_OPENOCD).isEmpty()) {
    note = "openocd not found";
    return 0;
  }
  QTemporaryDir dir;
  const QString file = dir.path() + "/image.bin";
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size()));
  f.close();
  WireRig r(false, Layer::Pins, {0xE7FE});
  RemoteBitbangServer server(&r.wire);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ADAPTERBENCH_OPENOCD,
          {"-c", "adapter driver remote_bitbang", "-c", "remote_bitbang host 127.0.0.1", "-c",
           QString("remote_bitbang port %1").arg(server.port()), "-c", "transport select jtag", "-c",
           "jtag newtap cm3 cpu -irlen 4 -expected-id 0x4ba00477", "-c", "dap create cm3.dap -chain-position cm3.cpu",
           "-c", "target create cm3.cpu cortex_m -dap cm3.dap", "-c", "gdb_port disabled", "-c", "tcl_port disabled",
           "-c", "telnet_port disabled", "-c", "init", "-c", "halt", "-c",
           QString("load_image %1 0x20000000 bin").arg(file), "-c", "shutdown"});
  p.waitForFinished(600000);
  const QString out = QString::fromLocal8Bit(p.readAll());
  const auto m = QRegularExpression("downloaded (\\d+) bytes in ([0-9.]+)s").match(out);
  if (!m.hasMatch()) {
    note = "no figure from openocd";
    return 0;
  }
  return m.captured(1).toDouble() / m.captured(2).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const size_t size = argc > 1 ? size_t(atoi(argv[1])) : 32768;
  std::vector<uint8_t> data(size);
  std::mt19937 random(1);
  for (auto &b : data)
    b = uint8_t(random());
  std::printf("MEM-AP block transfer of %zu bytes at 0x20000000 through the engine and the wire model\n", size);
  std::printf("%-26s %14s %14s %14s\n", "layer", "write B/s", "read B/s", "TCK per byte");
  const struct
  {
    const char *name;
    bool swd;
    Layer layer;
  } rows[] = {{"JTAG, pin level", false, Layer::Pins},
              {"JTAG, scan layer", false, Layer::Scans},
              {"JTAG, pipelined", false, Layer::Pipelined},
              {"SWD, pin level", true, Layer::Pins}};
  for (const auto &row : rows) {
    const Figure f = measure(row.swd, row.layer, data);
    std::printf("%-26s %14.0f %14.0f %14.1f\n", row.name, f.writeBps, f.readBps, f.clocksPerByte);
  }
  QString note;
  const double peer = openocdLoad(data, note);
  if (peer > 0)
    std::printf("%-26s %14.0f %14s %14s\n", "OpenOCD load_image (JTAG)", peer, "-", "-");
  else
    std::printf("OpenOCD: %s\n", qPrintable(note));
  std::printf("(OpenOCD drives the model over the remote bit-bang socket; the engine drives it in process.)\n");

  // Download and verify over a socket each: the ZY1000 path against
  // OpenOCD's remote_bitbang, the median of five runs of 64 KiB.
  std::vector<uint8_t> image(65536);
  for (auto &b : image)
    b = uint8_t(random());
  std::vector<double> zDown, zVerify, oDown, oVerify;
  int reads = 0;
  QString zNote, oNote;
  for (int run = 0; run < 5; ++run) {
    const Times z = zy1000Load(image, zNote);
    zDown.push_back(z.download);
    zVerify.push_back(z.verify);
    reads = z.reads;
    const Times o = openocdLoadAndVerify(image, oNote);
    oDown.push_back(o.download);
    oVerify.push_back(o.verify);
  }
  std::printf("\n64 KiB download and verify into the Cortex-M model over a loopback socket (median of 5)\n");
  std::printf("%-34s %12s %12s %12s\n", "path", "download s", "verify s", "total s");
  std::printf("%-34s %12.3f %12.3f %12.3f\n", "zephload ZY1000 network probe", median(zDown), median(zVerify),
              median(zDown) + median(zVerify));
  if (oNote.isEmpty())
    std::printf("%-34s %12.3f %12.3f %12.3f\n", "OpenOCD remote_bitbang", median(oDown), median(oVerify),
                median(oDown) + median(oVerify));
  else
    std::printf("OpenOCD: %s\n", qPrintable(oNote));
  if (!zNote.isEmpty())
    std::printf("ZY1000: %s\n", qPrintable(zNote));
  std::printf("(ZY1000 register reads answered by the probe in the last run: %d)\n", reads);
  return 0;
}
