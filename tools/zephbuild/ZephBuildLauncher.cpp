// zephbuild: answers a build that nothing has changed since it was last
// found up to date from the record of that build; anything else goes to the
// build engine, started with the same arguments and environment.
#include "BuildRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace {

void trace(const char *path)
{
  const char *file = getenv(buildrecord::traceVariable);
  if (!file || !*file)
    return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  const std::string line = std::string(path) + "\n";
  if (::write(fd, line.data(), line.size()) < 0) {
  }
  ::close(fd);
}

void writeAll(int fd, const std::string &bytes)
{
  const char *data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return; // as the engine's own output: a failed write changes nothing
    data += n;
    size -= size_t(n);
  }
}

// The recorded status with the recorded output written; -1 when the
// engine must build.
int answerFromRecord(int argc, char **argv, const std::string &install)
{
  const char *setting = getenv(buildrecord::switchVariable);
  if ((setting && !std::strcmp(setting, "off")) || !buildrecord::mayAnswer(argc, argv))
    return -1;
  const std::string key = buildrecord::keyOf(argc, argv, environ, install);
  const std::string path = buildrecord::recordPath(buildrecord::recordDirectory(argc, argv), key);
  std::string bytes;
  buildrecord::Record record;
  if (!buildrecord::readRecordFile(path, bytes) || !buildrecord::parse(bytes, record) ||
      record.key != key || !buildrecord::unchanged(record))
    return -1;
  trace("record");
  for (const buildrecord::OutputChunk &chunk : record.output)
    writeAll(chunk.fd, chunk.bytes);
  return record.exitStatus;
}

} // namespace

int main(int argc, char **argv)
{
  const std::string install = buildrecord::installDirectory();
  if (!install.empty()) {
    const int status = answerFromRecord(argc, argv, install);
    if (status >= 0)
      return status;
  }
  trace("engine");
  const std::string engine = buildrecord::enginePath(install);
  execv(engine.c_str(), argv);
  std::fprintf(stderr, "%s: can't execute %s: %s\n", argv[0] ? argv[0] : "zephbuild", engine.c_str(),
               std::strerror(errno));
  return 127;
}
