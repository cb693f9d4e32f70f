#include "PlannedCommandsFile.h"

#include "BuildRecorder.h"

#include <algorithm>
#include <set>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const magic = "zephbuild planned commands 2";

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

PlannedCommandsFile::~PlannedCommandsFile()
{
  finishLoading();
}

int PlannedCommandsFile::open()
{
  commands.records.clear();
  commands.reuse = false;
  loaded_.clear();
  steps_.clear();
  bytes_.clear();
  loadedWhole_ = taken_ = false;
  if (path_.empty()) {
    reason_ = "no key";
    return -1;
  }
  // The file itself is no input of the build.
  int fd = -1;
  size_t size = 0;
  BuildRecorder::unwatched([&] { fd = buildrecord::openRecordFile(path_, size); });
  if (fd < 0) {
    reason_ = "no planned commands";
    return -1;
  }
  bytes_.resize(size);
  return fd;
}

bool PlannedCommandsFile::read(int fd)
{
  if (!buildrecord::readRecordFile(fd, &bytes_[0], bytes_.size())) {
    reason_ = "no planned commands";
    return false;
  }
  buildrecord::Reader in(bytes_, 0, bytes_.size());
  std::string key;
  if (!in.text(key) || key != key_) {
    reason_ = "planned for another command, environment or engine";
    return false;
  }
  uint32_t count = 0;
  std::vector<buildrecord::ConsultedPath> inputs;
  bool whole = in.count(count, buildrecord::Reader::smallestPath);
  if (whole)
    inputs.resize(count);
  for (uint32_t i = 0; i < count && whole; ++i)
    whole = in.path(inputs[i]);
  uint32_t steps = 0;
  whole = whole && in.count(steps, 16);
  if (whole)
    steps_.resize(steps);
  for (uint32_t i = 0; i < steps && whole; ++i) {
    Step &step = steps_[i];
    whole = in.text(step.keyAt, step.keySize) && in.text(step.recordAt, step.recordSize);
  }
  std::string end;
  if (!whole || !in.text(end) || end != magic || !in.atEnd()) {
    reason_ = "damaged planned commands";
    return false;
  }
  for (const buildrecord::ConsultedPath &p : inputs)
    if (statusNow(p) != p.status) {
      reason_ = "changed since planned: " + p.path;
      return false;
    }
  loaded_ = std::move(inputs);
  reason_.clear();
  return true;
}

void PlannedCommandsFile::take()
{
  taken_ = true;
  QHash<QByteArray, QByteArray> records;
  records.reserve(qsizetype(steps_.size()));
  for (const Step &step : steps_)
    records.insert(QByteArray(bytes_.data() + step.keyAt, qsizetype(step.keySize)),
                   QByteArray(bytes_.data() + step.recordAt, qsizetype(step.recordSize)));
  commands.records = std::move(records);
  commands.reuse = true;
  std::vector<Step>().swap(steps_);
  std::string().swap(bytes_);
}

bool PlannedCommandsFile::load()
{
  finishLoading();
  const int fd = open();
  loadedWhole_ = fd >= 0 && read(fd);
  if (loadedWhole_)
    take();
  return loadedWhole_;
}

void PlannedCommandsFile::startLoading()
{
  finishLoading();
  // The buffer is the caller's thread's (its heap's pages are there
  // already); the reading, the checks and the looks at the inputs are the
  // helper's.
  const int fd = open();
  if (fd >= 0)
    loading_ = std::thread([this, fd] { loadedWhole_ = read(fd); });
}

bool PlannedCommandsFile::finishLoading()
{
  if (loading_.joinable())
    loading_.join();
  if (loadedWhole_ && !taken_)
    take();
  return loadedWhole_;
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
    seen.insert(buildrecord::lookKey(p));
  for (const buildrecord::ConsultedPath &p : loaded_)
    if (seen.insert(buildrecord::lookKey(p)).second)
      inputs.push_back(p);
  if (const buildrecord::ConsultedPath *racy = buildrecord::changedJustBefore(inputs, startNs)) {
    reason_ = "changed just before the build: " + racy->path;
    remove();
    return false;
  }
  buildrecord::Writer out;
  out.text(key_);
  out.u32(uint32_t(inputs.size()));
  for (const buildrecord::ConsultedPath &p : inputs)
    out.path(p);
  out.u32(uint32_t(commands.records.size()));
  for (auto it = commands.records.cbegin(); it != commands.records.cend(); ++it) {
    out.text(it.key().constData(), size_t(it.key().size()));
    out.text(it.value().constData(), size_t(it.value().size()));
  }
  out.text(magic);
  if (!buildrecord::writeRecordFile(path_, out.bytes)) {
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
