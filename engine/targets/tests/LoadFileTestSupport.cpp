#include "LoadFileTestSupport.h"

#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sstream>

namespace lftest {

std::string describe(const std::vector<Block> &blocks)
{
  std::ostringstream s;
  for (const Block &b : blocks)
    s << "[0x" << std::hex << b.address << " +" << std::dec << b.bytes.size() << " "
      << b.bytes.left(8).toHex().toStdString() << "]";
  return s.str();
}

std::vector<Block> blocksOf(LoadFileInterface &file)
{
  std::vector<Block> blocks;
  for (const LoadFileSectionInterface *s : file.sections().list())
    blocks.push_back({s->address(), s->data() ? QByteArray(reinterpret_cast<const char *>(s->data()), int(s->size()))
                                              : QByteArray()});
  return blocks;
}

Scratch::Scratch()
{
  if (!dir.isValid())
    throw HException("cannot make a temporary directory");
}

QString Scratch::path(const QString &name) const
{
  return dir.filePath(name);
}

QString Scratch::write(const QString &name, const QByteArray &contents) const
{
  QString p = path(name);
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contents) != contents.size())
    throw HException("cannot write " + p.toStdString());
  return p;
}

QByteArray readAll(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw HException("cannot read " + path.toStdString());
  return f.readAll();
}

QByteArray randomBytes(int count, uint32_t seed)
{
  QByteArray out(count, 0);
  uint32_t x = seed * 2654435761u + 1;
  for (int i = 0; i < count; ++i)
  {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = char(x >> 24);
  }
  return out;
}

QString tool(const char *name)
{
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

int run(const QString &program, const QStringList &arguments, QByteArray *out, QByteArray *err)
{
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForStarted(10000))
    return -1;
  p.closeWriteChannel();
  if (!p.waitForFinished(120000))
  {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (out)
    *out = p.readAllStandardOutput();
  if (err)
    *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString fixture(const char *name)
{
  return QString::fromUtf8(MORVALEN_TARGET_FIXTURES) + "/" + QString::fromUtf8(name);
}

} // namespace lftest
