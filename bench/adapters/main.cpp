// adapters_bench: bytes per second of MEM-AP block writes and reads through
// the engine and the debug wire model (pin-level and pipelined layers, JTAG
// and SWD), beside OpenOCD's load_image of the same amount over the same
// model served by remote bit-bang on 127.0.0.1.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

#include "RemoteBitbangServer.h"
#include "WireRig.h"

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
  return 0;
}
