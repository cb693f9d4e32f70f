// Before any Qt header, which defines "forever".
#include "Semaphore.h"
#include "SharedMemory.h"

#include "ClangTestSupport.h"
#include "CrashDump.h"
#include "IndexBlock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>

extern char **environ;

using namespace IndexBlock;

namespace {

const char usageText[] = "index is the code index server of the IDE (sarnel), which starts it; it is not run by hand.\n"
                         "usage: index libclang.so shared_memory_name call_semaphore_name return_semaphore_name parent_pid\n";

pid_t spawn(const QList<QByteArray> &arguments, int *stdoutPipe = nullptr)
{
  std::vector<char *> argv;
  for (const QByteArray &a : arguments)
    argv.push_back(const_cast<char *>(a.constData()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (stdoutPipe) {
    if (pipe(fds) != 0)
      return -1;
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutPipe) {
    close(fds[1]);
    *stdoutPipe = fds[0];
  }
  return pid;
}

// Waits for a child with a limit; its status, or -2 on time-out.
int waitFor(pid_t pid, int milliseconds)
{
  QElapsedTimer t;
  t.start();
  int status = 0;
  while (t.elapsed() < milliseconds) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0)
      return -3;
    usleep(2000);
  }
  return -2;
}

bool blockNameExists(const QByteArray &name)
{
  const int fd = shm_open(name.constData(), O_RDWR, 0);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

bool semaphoreNameExists(const QByteArray &name)
{
  sem_t *s = sem_open(name.constData(), 0);
  if (s == SEM_FAILED)
    return false;
  sem_close(s);
  return true;
}

// The IDE's side of the channel written by hand: the block, the two
// semaphores and a server started on them.
class RawChannel
{
public:
  explicit RawChannel(int size, bool start = true)
  {
    static int serial = 0;
    const QByteArray stem = "/indextest_" + QByteArray::number(getpid()) + "_" + QByteArray::number(++serial);
    names[0] = stem + "_block";
    names[1] = stem + "_call";
    names[2] = stem + "_ret";
    EXPECT_TRUE(block.create(names[0].constData(), size));
    EXPECT_TRUE(call.open(names[1].constData(), 0));
    EXPECT_TRUE(ret.open(names[2].constData(), 0));
    setWord(data(), commandOffset, terminate);
    if (start)
      pid = spawn({indexProgram().toUtf8(), MORVALEN_LIBCLANG, names[0], names[1], names[2],
                   QByteArray::number(getpid())});
  }
  ~RawChannel()
  {
    if (pid > 0 && waitFor(pid, 0) == -2) {
      kill(pid, SIGKILL);
      waitFor(pid, 5000);
    }
  }
  unsigned char *data() { return block.data(); }
  int size() { return block.blockSize(); }
  bool request(uint32_t command, unsigned milliseconds = 20000)
  {
    setWord(data(), commandOffset, command);
    call.post();
    return ret.wait(milliseconds);
  }
  // Parses a text as the file "/virtual/<name>"; the unit's handle.
  uint64_t parse(const QByteArray &name, const QByteArray &text)
  {
    Writer w(data() + areaOffset, data() + size());
    w.string(QByteArray());
    w.string("/virtual/" + name);
    w.u32(uint32_t(text.size()));
    w.bytes(text);
    w.string("/virtual/" + name);
    EXPECT_TRUE(w.commit());
    setHandle(data(), unitOffset, 0);
    setWord(data(), countOffset, 1);
    setWord(data(), value2Offset, 8);
    setWord(data(), value3Offset, 1);
    EXPECT_TRUE(request(parseTranslationUnit));
    return handle(data(), unitOffset);
  }

  QByteArray names[3];
  SharedMemory block;
  Semaphore call, ret;
  pid_t pid = -1;
};

TEST(IndexServerTest, WrongArgumentCountsGiveTheUsageAndStatusOne)
{
  for (int count : {0, 4, 6}) {
    QStringList arguments;
    for (int i = 0; i < count; ++i)
      arguments << QStringLiteral("/index_test_unused_%1").arg(i);
    QProcess p;
    p.start(indexProgram(), arguments);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1) << count;
    EXPECT_EQ(p.readAllStandardError(), QByteArray(usageText)) << count;
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
    // Nothing was opened or made under the names given.
    EXPECT_FALSE(blockNameExists("/index_test_unused_1"));
  }
  // It names the IDE as its user, and the library as this platform names it.
  EXPECT_NE(QByteArray(usageText).indexOf("server of the IDE"), -1);
  EXPECT_EQ(QByteArray(usageText).indexOf(".dll"), -1);
}

TEST(IndexServerTest, ABlockOrSemaphoreThatCannotBeOpenedEndsTheServer)
{
  const QByteArray stem = "/indextest_missing_" + QByteArray::number(getpid());
  struct Case
  {
    bool block, call, ret;
    const char *message;
  } cases[] = {{false, true, true, "error: can't open shared memory "},
               {true, false, true, "error: can't open call semaphore "},
               {true, true, false, "error: can't open return semaphore "}};
  for (const Case &c : cases) {
    SharedMemory block;
    Semaphore call, ret;
    if (c.block) {
      ASSERT_TRUE(block.create((stem + "_block").constData(), 4096));
    }
    if (c.call) {
      ASSERT_TRUE(call.open((stem + "_call").constData(), 0));
    }
    if (c.ret) {
      ASSERT_TRUE(ret.open((stem + "_ret").constData(), 0));
    }
    QProcess p;
    p.start(indexProgram(), {QStringLiteral(MORVALEN_LIBCLANG), QString::fromUtf8(stem + "_block"),
                             QString::fromUtf8(stem + "_call"), QString::fromUtf8(stem + "_ret"),
                             QString::number(getpid())});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().startsWith(c.message)) << c.message;
    // The server made none of the missing objects.
    EXPECT_EQ(blockNameExists(stem + "_block"), c.block);
    EXPECT_EQ(semaphoreNameExists(stem + "_call"), c.call);
    EXPECT_EQ(semaphoreNameExists(stem + "_ret"), c.ret);
  }
}

TEST(IndexServerTest, PingAndUnknownCodesChangeNothing)
{
  RawChannel channel(1 << 20);
  ASSERT_TRUE(channel.request(createIndex));
  EXPECT_NE(handle(channel.data(), indexOffset), 0u);
  for (int i = 4; i < 4096; ++i)
    channel.data()[i] = uchar(i * 7);
  for (uint32_t code : {22u, 99u, 0xffffffffu}) {
    setWord(channel.data(), commandOffset, code);
    const QByteArray before(reinterpret_cast<const char *>(channel.data()), 4096);
    ASSERT_TRUE(channel.request(code)) << code;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(channel.data()), 4096), before) << code;
  }
  ASSERT_TRUE(channel.request(terminate));
  EXPECT_EQ(waitFor(channel.pid, 5000), 0);
  channel.pid = -1;
  // The server removed the names on its way out.
  EXPECT_FALSE(blockNameExists(channel.names[0]));
  EXPECT_FALSE(semaphoreNameExists(channel.names[1]));
  EXPECT_FALSE(semaphoreNameExists(channel.names[2]));
}

TEST(IndexServerTest, RequestsThatRunPastTheBlockAreRefused)
{
  RawChannel channel(1 << 20);
  ASSERT_TRUE(channel.request(createIndex));
  const uint64_t unit = channel.parse("good.c", "int a;\n");
  ASSERT_NE(unit, 0u);
  unsigned char *b = channel.data();
  unsigned char *area = b + areaOffset;
  const int areaSize = channel.size() - areaOffset;

  // A USR without its NUL, up to the very end of the block.
  memset(area, 'A', size_t(areaSize));
  setHandle(b, unitOffset, unit);
  setWord(b, countOffset, 77);
  ASSERT_TRUE(channel.request(getReferencedCursorSourceLocations));
  EXPECT_EQ(word(b, statusOffset), uint32_t(statusRefused));
  EXPECT_EQ(word(b, countOffset), 0u);

  // A file name without its NUL for the cursor and skipped-range commands.
  for (uint32_t command : {uint32_t(getCursorSourceLocation), uint32_t(getSkippedRanges)}) {
    memset(area, 'B', size_t(areaSize));
    setWord(b, countOffset, 1);
    ASSERT_TRUE(channel.request(command));
    EXPECT_EQ(word(b, statusOffset), uint32_t(statusRefused)) << command;
  }

  struct Case
  {
    const char *what;
    uint32_t unsavedCount;
    uint32_t length;
    uint32_t arguments;
  } cases[] = {{"more unsaved files than the block can hold", 0xffffffffu, 0, 1},
               {"an unsaved file longer than the block", 1, 0x7fffffffu, 1},
               {"more arguments than the block can hold", 0, 0, 0xfffffff0u}};
  for (const Case &c : cases) {
    memset(area, 0, 64);
    Writer w(area, b + channel.size());
    w.string(QByteArray());
    if (c.unsavedCount == 1) {
      w.string("/virtual/x.c");
      w.u32(c.length);
    }
    w.string("/virtual/x.c");
    ASSERT_TRUE(w.commit());
    setHandle(b, unitOffset, 0);
    setWord(b, countOffset, c.unsavedCount);
    setWord(b, value2Offset, 8);
    setWord(b, value3Offset, c.arguments);
    ASSERT_TRUE(channel.request(parseTranslationUnit)) << c.what;
    EXPECT_EQ(word(b, statusOffset), uint32_t(statusRefused)) << c.what;
    EXPECT_EQ(handle(b, unitOffset), 0u) << c.what;
  }

  // A completion request cut by the end.
  memset(area, 'C', size_t(areaSize));
  setHandle(b, unitOffset, unit);
  setWord(b, countOffset, 0);
  ASSERT_TRUE(channel.request(sortedCodeCompleteAt));
  EXPECT_EQ(word(b, statusOffset), uint32_t(statusRefused));
  EXPECT_EQ(word(b, countOffset), 0u);
  EXPECT_EQ(word(b, value2Offset), 0u);

  // The server goes on serving.
  setHandle(b, unitOffset, unit);
  ASSERT_TRUE(channel.request(getCursors));
  EXPECT_EQ(word(b, statusOffset), uint32_t(statusDone));
  EXPECT_EQ(word(b, countOffset), 1u);
  ASSERT_TRUE(channel.request(terminate));
  EXPECT_EQ(waitFor(channel.pid, 5000), 0);
  channel.pid = -1;
}

TEST(IndexServerTest, AReplyThatWouldPassTheEndIsCutAtAWholeRecord)
{
  RawChannel channel(64 * 1024);
  ASSERT_TRUE(channel.request(createIndex));
  QByteArray text;
  const int variables = 3000;
  for (int i = 0; i < variables; ++i)
    text += "int v" + QByteArray::number(i) + ";\n";
  const uint64_t unit = channel.parse("many.c", text);
  ASSERT_NE(unit, 0u);
  unsigned char *b = channel.data();
  setHandle(b, unitOffset, unit);
  setWord(b, countOffset, 0);
  ASSERT_TRUE(channel.request(getCursors));
  EXPECT_EQ(word(b, statusOffset), uint32_t(statusTruncated));
  const uint32_t count = word(b, countOffset);
  EXPECT_GT(count, 100u);
  EXPECT_LT(count, uint32_t(variables));
  // Every record counted is whole and in order.
  Reader r(b + areaOffset, b + channel.size());
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(r.u32(), i + 1);
    EXPECT_EQ(r.u32(), 5u);
    EXPECT_EQ(r.u32(), 0u); // a tentative definition is no definition to libclang
    EXPECT_EQ(r.u32(), 9u);
    EXPECT_EQ(r.string(), QByteArray("/virtual/many.c"));
    EXPECT_EQ(r.string(), "c:@v" + QByteArray::number(i));
    EXPECT_EQ(r.string(), "v" + QByteArray::number(i));
    ASSERT_TRUE(r.ok()) << i;
  }
  ASSERT_TRUE(channel.request(terminate));
  EXPECT_EQ(waitFor(channel.pid, 5000), 0);
  channel.pid = -1;
}

TEST(IndexServerTest, KillingTheParentEndsTheServerInAboutASecond)
{
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  RawChannel channel(1 << 20, false);
  // A shell stands in for the IDE: the server's parent, whose id it is given.
  int out = -1;
  const pid_t shell = spawn({"/bin/sh", "-c", "\"$0\" \"$@\" $$ & echo $!; wait", indexProgram().toUtf8(),
                             MORVALEN_LIBCLANG, channel.names[0], channel.names[1], channel.names[2]},
                            &out);
  ASSERT_GT(shell, 0);
  char buffer[32] = {0};
  ASSERT_GT(read(out, buffer, sizeof buffer - 1), 0);
  close(out);
  const pid_t server = pid_t(atoi(buffer));
  ASSERT_GT(server, 0);
  ASSERT_TRUE(channel.request(createIndex));
  kill(shell, SIGKILL);
  waitFor(shell, 5000);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(waitFor(server, 5000), 1);
  EXPECT_LT(t.elapsed(), 2500);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

class ClangServerTest : public ::testing::Test
{
protected:
  // The servers' crash dumps go below a folder of the test's own.
  void SetUp() override
  {
    ASSERT_TRUE(userFolder.isValid());
    hadUserFolder = qEnvironmentVariableIsSet("MORVALEN_ROOT_USER_DIR");
    savedUserFolder = qgetenv("MORVALEN_ROOT_USER_DIR");
    qputenv("MORVALEN_ROOT_USER_DIR", userFolder.path().toLocal8Bit());
  }
  void TearDown() override
  {
    if (hadUserFolder)
      qputenv("MORVALEN_ROOT_USER_DIR", savedUserFolder);
    else
      qunsetenv("MORVALEN_ROOT_USER_DIR");
  }
  QStringList dumps() const
  {
    QStringList found;
    QDirIterator it(userFolder.path(), {QStringLiteral("*.dmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      found.append(it.next());
    return found;
  }
  QTemporaryDir userFolder;
  bool hadUserFolder = false;
  QByteArray savedUserFolder;
  static bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }
  ClangTranslationUnit parseText(ClangInterface &bridge, const QString &text)
  {
    const QString path = QStringLiteral("/virtual/channel.c");
    return bridge.parse(0, {ClangUnsavedFile(path, text)}, {path}, false, false);
  }
};

TEST_F(ClangServerTest, AStoppedServerIsDeadAfterTenSecondsAndTheClientGoesOn)
{
  ClangServer bridge(MORVALEN_LIBCLANG, indexProgram());
  ASSERT_FALSE(bridge.isDead());
  const pid_t first = bridge.serverProcess();
  ASSERT_TRUE(alive(first));
  const ClangTranslationUnit unit = parseText(bridge, QStringLiteral("int a = b;\n"));
  ASSERT_NE(unit, 0u);
  ASSERT_EQ(kill(first, SIGSTOP), 0);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(bridge.beginDiagnostics(unit), 0);
  const qint64 waited = t.elapsed();
  EXPECT_GE(waited, 10000);
  EXPECT_LT(waited, 12000);
  EXPECT_TRUE(bridge.isDead());
  EXPECT_FALSE(bridge.isBusy());
  EXPECT_FALSE(alive(first));
  // The next call starts a new server; the unit of the old one is none.
  EXPECT_EQ(bridge.beginDiagnostics(unit), 0);
  EXPECT_EQ(bridge.serversStarted(), 2);
  EXPECT_FALSE(bridge.isDead());
  const ClangTranslationUnit fresh = parseText(bridge, QStringLiteral("int a = b;\n"));
  ASSERT_NE(fresh, 0u);
  EXPECT_NE(fresh, unit);
  EXPECT_EQ(bridge.beginDiagnostics(fresh), 1);
}

TEST_F(ClangServerTest, ACrashInsideLibclangEndsOnlyTheServer)
{
  ClangServer bridge(FAKECLANG_CRASH, indexProgram());
  ASSERT_FALSE(bridge.isDead());
  const pid_t first = bridge.serverProcess();
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(parseText(bridge, QStringLiteral("int a;\n")), 0u);
  // The end of the server is seen at once, not after the time-out.
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(bridge.isDead());
  EXPECT_FALSE(alive(first));
  // The crash left a dump of the server with the library it crashed in.
  const QStringList left = dumps();
  ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
  const CrashDump dump = CrashDump::read(left.first());
  EXPECT_EQ(dump.signal, SIGSEGV);
  EXPECT_EQ(dump.processId, int(first));
  bool libraryMapped = false;
  for (const CrashDumpMapping &m : dump.mappings)
    libraryMapped = libraryMapped || QFileInfo(m.path).fileName() == QFileInfo(QStringLiteral(FAKECLANG_CRASH)).fileName();
  EXPECT_TRUE(libraryMapped);
  // Each call starts a new server, a few times in a row at most.
  for (int i = 0; i < ClangServer::maximumRestarts + 2; ++i)
    EXPECT_EQ(parseText(bridge, QStringLiteral("int a;\n")), 0u);
  EXPECT_EQ(bridge.serversStarted(), 1 + ClangServer::maximumRestarts);
  EXPECT_TRUE(bridge.isDead());
}

TEST_F(ClangServerTest, AReentrantCallIsRefusedAndTheChannelGoesOn)
{
  int argc = 1;
  char name[] = "language_tests";
  char *argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  ClangServer bridge(MORVALEN_LIBCLANG, indexProgram());
  const ClangTranslationUnit unit = parseText(bridge, QStringLiteral("int a = b;\nint c = d;\n"));
  ASSERT_NE(unit, 0u);
  const pid_t server = bridge.serverProcess();
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  int inner = -1;
  bool busyInside = false;
  QTimer::singleShot(200, [&] {
    busyInside = bridge.isBusy();
    inner = bridge.beginDiagnostics(unit);
  });
  QTimer::singleShot(600, [&] { kill(server, SIGCONT); });
  const int outer = bridge.beginDiagnostics(unit);
  EXPECT_TRUE(busyInside);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(bridge.refusedCalls(), 1);
  EXPECT_EQ(outer, 2);
  EXPECT_FALSE(bridge.isDead());
  const ClangDiagnostic *d = bridge.nextDiagnostic();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->message, QStringLiteral("use of undeclared identifier 'b'"));
  EXPECT_EQ(bridge.serversStarted(), 1);
}

TEST_F(ClangServerTest, ACompletionThatNeverAnswersTimesOut)
{
  ClangServer bridge(MORVALEN_LIBCLANG, indexProgram());
  bridge.setTimeout(1000);
  const QString text = QStringLiteral("struct P { int x; };\nint f(struct P p) { return p.x; }\n");
  const ClangTranslationUnit unit = parseText(bridge, text);
  ASSERT_NE(unit, 0u);
  ASSERT_EQ(kill(bridge.serverProcess(), SIGSTOP), 0);
  bridge.startCompletion(unit, QStringLiteral("/virtual/channel.c"), 2, 30, {}, QString(), true, false);
  EXPECT_TRUE(bridge.isBusy());
  QElapsedTimer t;
  t.start();
  while (bridge.pollCompletion() && t.elapsed() < 5000)
    usleep(1000);
  EXPECT_GE(t.elapsed(), 1000);
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_FALSE(bridge.isBusy());
  EXPECT_TRUE(bridge.isDead());
  EXPECT_FALSE(bridge.beginCompletionResults());
  // The next call starts a new server.
  EXPECT_NE(parseText(bridge, text), 0u);
  EXPECT_EQ(bridge.serversStarted(), 2);
}

TEST_F(ClangServerTest, ClosingDoesNotWaitLongForAServerThatWontEnd)
{
  pid_t server;
  QElapsedTimer t;
  {
    auto bridge = std::make_unique<ClangServer>(MORVALEN_LIBCLANG, indexProgram());
    server = bridge->serverProcess();
    ASSERT_TRUE(alive(server));
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    t.start();
  }
  EXPECT_LT(t.elapsed(), ClangServer::exitTimeout + 3000);
  EXPECT_FALSE(alive(server));
}

TEST_F(ClangServerTest, AFileTooBigForTheBlockIsRefusedAndTheChannelGoesOn)
{
  ClangServer bridge(MORVALEN_LIBCLANG, indexProgram(), 1 << 20);
  QString huge = QStringLiteral("int a;\n");
  huge += QString(2 << 20, QLatin1Char(' '));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(parseText(bridge, huge), 0u);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_FALSE(bridge.isDead());
  const ClangTranslationUnit unit = parseText(bridge, QStringLiteral("int a = b;\n"));
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(bridge.beginDiagnostics(unit), 1);
  EXPECT_EQ(bridge.serversStarted(), 1);
}

TEST_F(ClangServerTest, AServerProgramThatIsMissingLeavesADeadBridge)
{
  ClangServer bridge(MORVALEN_LIBCLANG, QStringLiteral("/nonexistent/bin/index"));
  EXPECT_TRUE(bridge.isDead());
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(parseText(bridge, QStringLiteral("int a;\n")), 0u);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_FALSE(bridge.isBusy());
}

} // namespace
