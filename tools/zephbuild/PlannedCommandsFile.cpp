#include "PlannedCommandsFile.h"

#include "BuildRecorder.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <set>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const magic = "zephbuild planned commands 1";

void writeStatus(QDataStream &out, const buildrecord::PathStatus &s)
{
  out << qint32(s.error) << quint32(s.mode) << quint64(s.device) << quint64(s.inode) << qint64(s.size)
      << qint64(s.mtimeNs) << qint64(s.ctimeNs);
}

void readStatus(QDataStream &in, buildrecord::PathStatus &s)
{
  qint32 error = 0;
  quint32 mode = 0;
  quint64 device = 0, inode = 0;
  qint64 size = 0, mtime = 0, ctime = 0;
  in >> error >> mode >> device >> inode >> size >> mtime >> ctime;
  s.error = error;
  s.mode = mode;
  s.device = device;
  s.inode = inode;
  s.size = size;
  s.mtimeNs = mtime;
  s.ctimeNs = ctime;
}

std::string lookKey(const buildrecord::ConsultedPath &p)
{
  return std::string(p.identityOnly ? "I" : "S") + (p.follow ? "F" : "L") + p.path;
}

// The path's status now, looked at as the engine looks at files: a build
// that takes the kept commands has decided on these looks, and the record
// of the build holds them.  (The directories on the way to a path, looked
// at for their identity only, are in the record already: the solution's
// loading resolves them as well.)
buildrecord::PathStatus statusNow(const buildrecord::ConsultedPath &p)
{
  buildrecord::PathStatus now;
  if (p.identityOnly) {
    BuildRecorder::unwatched([&] { now = p.now(); });
    return now;
  }
  struct stat st;
  if ((p.follow ? ::stat(p.path.c_str(), &st) : ::lstat(p.path.c_str(), &st)) != 0) {
    now.error = errno ? errno : EIO;
    return now;
  }
  return buildrecord::statusFromStat(st);
}

} // namespace

PlannedCommandsFile::PlannedCommandsFile(int argc, char **argv, char **environment,
                                         const std::string &install)
{
  const std::string key = buildrecord::keyOf(argc, argv, environment, install);
  if (key.empty())
    return;
  key_ = std::string(magic) + '\n' + key;
  path_ = buildrecord::recordPath(buildrecord::recordDirectory(argc, argv), key_, ".plan");
}

bool PlannedCommandsFile::load()
{
  commands.records.clear();
  commands.reuse = false;
  loaded_.clear();
  std::string bytes;
  if (path_.empty()) {
    reason_ = "no key";
    return false;
  }
  bool read = false;
  BuildRecorder::unwatched([&] { read = buildrecord::readRecordFile(path_, bytes); });
  if (!read) {
    reason_ = "no planned commands";
    return false;
  }
  const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QDataStream in(data);
  in.setVersion(QDataStream::Qt_6_0);
  QByteArray key, end;
  in >> key;
  if (in.status() != QDataStream::Ok || key != QByteArray::fromStdString(key_)) {
    reason_ = "planned for another command, environment or engine";
    return false;
  }
  quint32 count = 0;
  in >> count;
  std::vector<buildrecord::ConsultedPath> inputs;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    QByteArray path;
    bool follow = true, identityOnly = false;
    buildrecord::ConsultedPath p;
    in >> path >> follow >> identityOnly;
    readStatus(in, p.status);
    p.path = path.toStdString();
    p.follow = follow;
    p.identityOnly = identityOnly;
    inputs.push_back(std::move(p));
  }
  QHash<QByteArray, QByteArray> records;
  in >> records >> end;
  if (in.status() != QDataStream::Ok || end != magic || !in.atEnd()) {
    reason_ = "damaged planned commands";
    return false;
  }
  for (const buildrecord::ConsultedPath &p : inputs)
    if (statusNow(p) != p.status) {
      reason_ = "changed since planned: " + p.path;
      return false;
    }
  commands.records = std::move(records);
  commands.reuse = true;
  loaded_ = std::move(inputs);
  reason_.clear();
  return true;
}

bool PlannedCommandsFile::save(std::vector<buildrecord::ConsultedPath> inputs, int64_t startNs,
                               const char *unsure)
{
  if (path_.empty())
    return false;
  if (unsure) {
    reason_ = std::string("inputs not known: ") + unsure;
    remove();
    return false;
  }
  std::set<std::string> seen;
  for (const buildrecord::ConsultedPath &p : inputs)
    seen.insert(lookKey(p));
  for (const buildrecord::ConsultedPath &p : loaded_)
    if (seen.insert(lookKey(p)).second)
      inputs.push_back(p);
  for (const buildrecord::ConsultedPath &p : inputs)
    if (!p.status.error && !p.identityOnly &&
        std::max(p.status.mtimeNs, p.status.ctimeNs) >= startNs - racyNanoseconds) {
      reason_ = "changed just before the build: " + p.path;
      remove();
      return false;
    }
  QByteArray data;
  {
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << QByteArray::fromStdString(key_) << quint32(inputs.size());
    for (const buildrecord::ConsultedPath &p : inputs) {
      out << QByteArray::fromStdString(p.path) << p.follow << p.identityOnly;
      writeStatus(out, p.status);
    }
    out << commands.records << QByteArray(magic);
  }
  if (!buildrecord::writeRecordFile(path_, data.toStdString())) {
    reason_ = "the planned commands could not be written";
    return false;
  }
  return true;
}

void PlannedCommandsFile::remove()
{
  if (!path_.empty())
    ::unlink(path_.c_str());
}
