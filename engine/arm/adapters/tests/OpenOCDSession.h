#pragma once
// Debian's openocd against one of the test models served by remote
// bit-bang on 127.0.0.1: the adapter lines (its one transport, JTAG, is
// taken without a line that would warn), the tap and target lines of the
// model, then the commands and shutdown; and the register values it prints.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>

#ifdef MORVALEN_OPENOCD
// OpenOCD's merged output; setup holds the model's tap, dap and target
// lines.
inline QString runOpenOCDSession(int port, const QStringList &setup, const QStringList &commands)
{
  QStringList args;
  args << "-c" << "adapter driver remote_bitbang" << "-c" << "remote_bitbang host 127.0.0.1"
       << "-c" << QString("remote_bitbang port %1").arg(port);
  for (const QString &line : setup)
    args << "-c" << line;
  args << "-c" << "gdb_port disabled" << "-c" << "tcl_port disabled" << "-c" << "telnet_port disabled"
       << "-c" << "init";
  for (const QString &c : commands)
    args << "-c" << c;
  args << "-c" << "shutdown";
  QProcess openocd;
  openocd.setProcessChannelMode(QProcess::MergedChannels);
  openocd.start(MORVALEN_OPENOCD, args);
  if (!openocd.waitForFinished(60000)) {
    openocd.kill();
    openocd.waitForFinished();
  }
  return QString::fromLocal8Bit(openocd.readAll());
}
#endif

// The "@@" lines a gdb or OpenOCD run printed with its marks, trimmed.
inline QStringList markedLines(const QString &out)
{
  QStringList lines;
  for (const QString &line : out.split('\n'))
    if (line.startsWith("@@"))
      lines << line.trimmed();
  return lines;
}

// The last value OpenOCD printed for a register ("name (/32): 0x…");
// 0xBAD0BAD0 when it printed none.
inline uint32_t openOCDRegisterValue(const QString &out, const QString &name)
{
  const QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(name) +
                              QStringLiteral(" \\(/32\\): 0x([0-9a-fA-F]{8})"));
  QRegularExpressionMatch last;
  for (auto it = re.globalMatch(out); it.hasNext();)
    last = it.next();
  return last.hasMatch() ? last.captured(1).toUInt(nullptr, 16) : 0xBAD0BAD0u;
}

// The lines of OpenOCD's output that warn or report a failure.
inline QStringList openOCDComplaints(const QString &out)
{
  QStringList found;
  for (const QString &line : out.split('\n')) {
    const QString t = line.trimmed();
    if (t.startsWith("Warn") || t.startsWith("Error") || t.contains("unexpected", Qt::CaseInsensitive) ||
        t.contains("invalid", Qt::CaseInsensitive))
      found << t;
  }
  return found;
}
