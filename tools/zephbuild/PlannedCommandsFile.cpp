#include "PlannedCommandsFile.h"

#include "BuildRecorder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include <cerrno>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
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
#if defined(__SANITIZE_ADDRESS__)
  for (pthread_t thread : helpers_)
    pthread_join(thread, nullptr);
#endif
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

// Who reads the opened file: the helper thread once it runs, or the caller
// when it needs the commands before the helper has started (on a busy
// machine a new thread may wait a while for a processor).
struct PlannedCommandsFile::Loading
{
  enum
  {
    Waiting,
    Helper,
    Caller
  };
  std::atomic<int> reader{Waiting};
  std::mutex lock;
  std::condition_variable done;
  bool finished = false, whole = false;
  PlannedCommandsFile *file = nullptr;
  int fd = -1;

  // The helper's work: the reading, unless the caller has taken it.
  void run()
  {
    int waiting = Waiting;
    if (!reader.compare_exchange_strong(waiting, Helper))
      return;
    const bool read = file->read(fd);
    // (Past this the helper touches nothing but its loading.)
    std::lock_guard<std::mutex> hold(lock);
    whole = read;
    finished = true;
    done.notify_all();
  }
  static void *main(void *self)
  {
    // Its own hold on the loading, given up as the thread ends.
    std::unique_ptr<std::shared_ptr<Loading>> loading(static_cast<std::shared_ptr<Loading> *>(self));
    (*loading)->run();
    return nullptr;
  }
};

void PlannedCommandsFile::startLoading()
{
  finishLoading();
  // The buffer is the caller's thread's (its heap's pages are there
  // already); the reading, the checks and the looks at the inputs are the
  // helper's.
  const int fd = open();
  if (fd < 0)
    return;
  loadingFd_ = fd;
  loading_ = std::make_shared<Loading>();
  loading_->file = this;
  loading_->fd = fd;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return; // the caller reads the file when it needs the commands
#if !defined(__SANITIZE_ADDRESS__)
  // (The checked builds wait for it as the file is done with, so that their
  // leak checks see it gone.)
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
#endif
  // A small stack: the thread reads a file and looks at a few dozen paths.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  // On a processor other than this one's where there is one: a new thread
  // often waits for its parent's processor otherwise, while the parent
  // runs on.
  cpu_set_t allowed;
  const int here = sched_getcpu();
  if (here >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_ISSET(here, &allowed)) {
    CPU_CLR(here, &allowed);
    if (CPU_COUNT(&allowed) > 0)
      pthread_attr_setaffinity_np(&attributes, sizeof allowed, &allowed);
  }
  // Every signal stays the build's own threads': the helper starts with
  // all of them blocked.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  auto *hold = new std::shared_ptr<Loading>(loading_);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, &Loading::main, hold) != 0)
    delete hold; // the caller reads the file
#if defined(__SANITIZE_ADDRESS__)
  else
    helpers_.push_back(thread);
#endif
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
}

bool PlannedCommandsFile::finishLoading()
{
  if (loading_) {
    int waiting = Loading::Waiting;
    if (loading_->reader.compare_exchange_strong(waiting, Loading::Caller)) {
      loadedWhole_ = read(loadingFd_);
    } else {
      std::unique_lock<std::mutex> hold(loading_->lock);
      loading_->done.wait(hold, [this] { return loading_->finished; });
      loadedWhole_ = loading_->whole;
    }
    loading_.reset();
    loadingFd_ = -1;
  }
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
