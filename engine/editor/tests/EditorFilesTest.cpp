#include "CodeEditDocument.h"
#include "EditorFiles.h"
#include "EnvironmentSettings.h"
#include "TextEncodings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// The recovery timers need an application object.
class ApplicationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "editor_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app = new QCoreApplication(argc, argv);
  }
  void TearDown() override { delete app; }
  QCoreApplication *app = nullptr;
};
const auto *const applicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Runs a shell command in dir; returns its exit status (output in *out).
int sh(const QString &dir, const QString &command, QString *out = nullptr) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), command});
  p.waitForFinished(120000);
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct Questions {
  QStringList headings;
  int answer = CodeEditDocument::AnswerOk;
  Questions() {
    CodeEditDocument::setQuestioner([this](int, const QString &, const QString &heading, const QString &, int b0,
                                           int, int) {
      headings << heading;
      return answer ? answer : b0;
    });
  }
  ~Questions() { CodeEditDocument::setQuestioner(nullptr); }
};

class EditorFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path();
    EnvironmentSettings::setRootUserDirectory(dir + "/user");
    CodeEditDocument::setBackupDepth(0);
    CodeEditDocument::setDefaultCodecName("Default");
  }
  void TearDown() override { EnvironmentSettings::setRootUserDirectory(QString()); }
  QString file(const QString &name) const { return dir + "/" + name; }
  bool same(const QString &a, const QString &b) { return sh(dir, "cmp -s '" + a + "' '" + b + "'") == 0; }
  QTemporaryDir tmp;
  QString dir;
};
} // namespace

// Files made by printf and iconv come back byte for byte.
TEST_F(EditorFiles, RoundTripsCompareEqual) {
  struct Case {
    const char *name;
    const char *make; // shell writing the file "in"
    const char *codec;
    int lineEnding;
    int lines;
  } cases[] = {
      {"LF", "printf 'int a;\\nint b;\\n' > in", "Default", CodeEditDocument::LF, 3},
      {"CRLF", "printf 'int a;\\r\\nint b;\\r\\n' > in", "Default", CodeEditDocument::CRLF, 3},
      {"CR", "printf 'one\\rtwo\\rthree' > in", "Default", CodeEditDocument::CR, 3},
      {"no break", "printf 'single' > in", "Default", CodeEditDocument::LF, 1},
      {"empty", ": > in", "Default", CodeEditDocument::LF, 1},
      {"UTF-8 without BOM", "printf 'gr\\xc3\\xbc\\xc3\\x9fe \\xe2\\x82\\xac\\n' > in", "Default", CodeEditDocument::LF, 2},
      {"UTF-8 with BOM", "printf '\\xef\\xbb\\xbfgr\\xc3\\xbc\\xc3\\x9fe\\nzwei\\n' > in", "Default",
       CodeEditDocument::LF, 3},
      {"UTF-16 with BOM", "printf 'Stra\\xc3\\x9fe\\r\\n\\xe2\\x82\\xac 5\\r\\n' | iconv -f UTF-8 -t UTF-16 > in",
       "Default", CodeEditDocument::CRLF, 3},
      {"UTF-16BE with BOM", "{ printf '\\xfe\\xff'; printf 'int \\xc3\\xa4;\\n' | iconv -f UTF-8 -t UTF-16BE; } > in",
       "Default", CodeEditDocument::LF, 2},
      {"ISO-8859-2", "printf '\\xc5\\xbelu\\xc5\\xa5ou\\xc4\\x8dk\\xc3\\xbd k\\xc5\\xaf\\xc5\\x88\\n' | iconv -f UTF-8 -t ISO-8859-2 > in",
       "ISO-8859-2", CodeEditDocument::LF, 2},
      {"NUL bytes", "printf 'ab\\0cd\\nef\\0\\0gh\\n\\0' > in", "Default", CodeEditDocument::LF, 3},
  };
  Questions q;
  for (const Case &c : cases) {
    ASSERT_EQ(sh(dir, c.make), 0) << c.name;
    CodeEditDocument d;
    ASSERT_TRUE(d.load(Path(file("in")), c.codec)) << c.name;
    EXPECT_EQ(d.lineCount(), c.lines) << c.name;
    EXPECT_EQ(d.lineEnding(), c.lineEnding) << c.name;
    EXPECT_FALSE(d.isModified()) << c.name;
    ASSERT_TRUE(d.saveCopyAs(Path(file("out")))) << c.name;
    EXPECT_TRUE(same("in", "out")) << c.name;
    // Saving in place rewrites the same bytes.
    ASSERT_TRUE(d.save()) << c.name;
    EXPECT_TRUE(same("in", "out")) << c.name;
  }
  EXPECT_TRUE(q.headings.isEmpty()) << q.headings.join(", ").toStdString();
}

// The decoded text is the one the reference converters give.
TEST_F(EditorFiles, DecodesAsIconv) {
  ASSERT_EQ(sh(dir, "printf '\\xc5\\xbelu\\xc5\\xa5ou\\xc4\\x8dk\\xc3\\xbd' > utf8 && iconv -f UTF-8 -t ISO-8859-2 utf8 > l2 && "
                    "iconv -f UTF-8 -t UTF-16 utf8 > u16"),
            0);
  QFile f(file("utf8"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString reference = QString::fromUtf8(f.readAll());
  CodeEditDocument a, b;
  ASSERT_TRUE(a.load(Path(file("l2")), "ISO-8859-2"));
  EXPECT_EQ(a.text(), reference);
  ASSERT_TRUE(b.load(Path(file("u16"))));
  EXPECT_EQ(b.text(), reference);
  EXPECT_EQ(b.codecName(), QString("ISO-10646-UCS-2"));
  // With a chosen encoding the byte-order mark is not looked at.
  ASSERT_EQ(sh(dir, "printf '\\xef\\xbb\\xbfx' > bom"), 0);
  CodeEditDocument c;
  ASSERT_TRUE(c.load(Path(file("bom")), "ISO-8859-1"));
  EXPECT_EQ(c.text(), QString::fromUtf8("\xc3\xaf\xc2\xbb\xc2\xbfx"));
}

TEST_F(EditorFiles, BigFilesRoundTrip) {
  // 50 MB of real C source, and one line of 1 MB.
  const QString src = QStringLiteral(MORVALEN_TEST_DATA) + "/../CodeEditDocument.cpp";
  ASSERT_EQ(sh(dir, "s='" + src + "'; n=$(( 50*1024*1024 / $(stat -c %s \"$s\") + 1 )); "
                    "for i in $(seq $n); do cat \"$s\"; done > big.c && "
                    "head -c 1048576 /dev/zero | tr '\\0' 'x' > longline && printf '\\n' >> longline"),
            0);
  Questions q;
  for (const char *name : {"big.c", "longline"}) {
    CodeEditDocument d;
    ASSERT_TRUE(d.load(Path(file(name)))) << name;
    EXPECT_EQ(qint64(d.fileSize()), QFileInfo(file(name)).size());
    ASSERT_TRUE(d.saveCopyAs(Path(file("copy")))) << name;
    EXPECT_TRUE(same(name, "copy")) << name;
  }
  QString lines;
  sh(dir, "wc -l < big.c", &lines);
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("big.c"))));
  EXPECT_EQ(d.lineCount(), lines.toInt() + 1);
  EXPECT_TRUE(q.headings.isEmpty());
}

// 'a' CR LF 'b' LF 'c': three lines, a warning, modified, written with LF.
TEST_F(EditorFiles, MixedLineEndingsBecomeLF) {
  ASSERT_EQ(sh(dir, "printf 'a\\r\\nb\\nc' > mixed && printf 'a\\nb\\nc' > expected"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("mixed"))));
  EXPECT_EQ(d.lineCount(), 3);
  EXPECT_EQ(q.headings, QStringList{"Inconsistent line endings"});
  EXPECT_TRUE(d.isModified());
  EXPECT_EQ(d.lineEnding(), int(CodeEditDocument::LF));
  ASSERT_TRUE(d.save());
  EXPECT_TRUE(same("mixed", "expected"));
  EXPECT_FALSE(d.isModified());
}

TEST_F(EditorFiles, LineEndingCommandsChangeTheSavedBreaks) {
  ASSERT_EQ(sh(dir, "printf 'a\\nb\\n' > f && printf 'a\\r\\nb\\r\\n' > crlf && printf 'a\\rb\\r' > cr"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("f"))));
  d.setLineEndingCRLF();
  EXPECT_FALSE(d.isModified());
  ASSERT_TRUE(d.saveCopyAs(Path(file("out1"))));
  EXPECT_TRUE(same("out1", "crlf"));
  d.setLineEndingCR();
  ASSERT_TRUE(d.saveCopyAs(Path(file("out2"))));
  EXPECT_TRUE(same("out2", "cr"));
}

TEST_F(EditorFiles, UnencodableTextIsRefusedBeforeWriting) {
  ASSERT_EQ(sh(dir, "printf 'caf\\xe9\\n' > latin1 && cp latin1 original"), 0);
  Questions q;
  q.answer = CodeEditDocument::AnswerCancel;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("latin1")), "ISO-8859-1"));
  EXPECT_EQ(d.text(), QString::fromUtf8("caf\xc3\xa9\n"));
  d.setCaret(0, 4);
  d.typeText(QString::fromUtf8("\xe2\x82\xac")); // not in ISO-8859-1
  EXPECT_FALSE(d.save());
  EXPECT_EQ(q.headings, QStringList{"Possible loss when encoding document"});
  EXPECT_TRUE(same("latin1", "original"));
  EXPECT_TRUE(d.isModified());
  EXPECT_FALSE(d.checkEncodingLoss(false));
  // An encoding no codec has is reported, not silently replaced.
  d.setCodecName("no-such-encoding");
  q.headings.clear();
  EXPECT_FALSE(d.save());
  EXPECT_EQ(q.headings, QStringList{"Unknown encoding"});
  EXPECT_TRUE(same("latin1", "original"));
}

TEST_F(EditorFiles, BackupsRotateToDepth) {
  CodeEditDocument::setBackupDepth(3);
  ASSERT_EQ(sh(dir, "printf 'v0' > F; for i in 0 1 2 3 4; do printf \"v$i\" > ref$i; done"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("F"))));
  for (int i = 1; i <= 4; ++i) {
    d.beginTransaction(0, 23);
    d.replaceAllText(QString("v%1").arg(i));
    d.endTransaction();
    ASSERT_TRUE(d.save()) << i;
  }
  EXPECT_TRUE(same("F", "ref4"));
  EXPECT_TRUE(same("F.bak", "ref3"));
  EXPECT_TRUE(same("F.bak.2", "ref2"));
  EXPECT_TRUE(same("F.bak.3", "ref1"));
  EXPECT_FALSE(QFileInfo::exists(file("F.bak.4")));
  EXPECT_EQ(backupFileName(Path(file("F")), 2).toString(), file("F.bak.2"));
  // Nothing else is left beside the file (no temporary files).
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter("F").size(), 4);
}

// A write that fails half-way leaves the old file and the modified state.
TEST_F(EditorFiles, FailedSaveKeepsOldFile) {
  CodeEditDocument::setBackupDepth(2);
  ASSERT_EQ(sh(dir, "printf 'old contents\\n' > F && cp F original && chmod 640 F"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("F"))));
  d.beginTransaction(0, 2);
  d.insertText({0, 0}, QString(4000, 'x'));
  d.endTransaction();
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = d.save();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(q.headings, QStringList{"Can't write file"});
  EXPECT_TRUE(same("F", "original"));
  EXPECT_TRUE(d.isModified());
  EXPECT_FALSE(QFileInfo::exists(file("F.bak")));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter("F").size(), 1);
  // Then a good save keeps the permissions and makes the backup.
  ASSERT_TRUE(d.save());
  EXPECT_TRUE(same("F.bak", "original"));
  EXPECT_EQ(QFileInfo(file("F")).permissions(), QFileInfo(file("F.bak")).permissions());
  struct stat st{};
  ASSERT_EQ(stat(QFile::encodeName(file("F")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(EditorFiles, UnreadableFileKeepsContent) {
  Questions q;
  CodeEditDocument d;
  d.setText("kept");
  EXPECT_FALSE(d.load(Path(file("missing"))));
  EXPECT_EQ(d.text(), QString("kept"));
  EXPECT_EQ(q.headings, QStringList{"Can't read file"});
  // A device that never ends is refused, not read for ever.
  EXPECT_FALSE(d.load(Path("/dev/zero")));
  EXPECT_EQ(d.text(), QString("kept"));
  EXPECT_EQ(q.headings.size(), 2);
}

TEST_F(EditorFiles, ToggleReadOnlyRestoresMode) {
  struct Case {
    mode_t start, off, on;
  } cases[] = {{0644, 0444, 0644}, {0664, 0444, 0664}, {0666, 0444, 0666}, {0444, 0644, 0444}};
  for (const Case &c : cases) {
    ASSERT_EQ(sh(dir, "printf x > p"), 0);
    const QByteArray n = QFile::encodeName(file("p"));
    chmod(n.constData(), c.start);
    CodeEditDocument d;
    ASSERT_TRUE(d.load(Path(file("p"))));
    struct stat st{};
    ASSERT_TRUE(d.toggleReadOnly());
    stat(n.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.off) << std::oct << c.start;
    ASSERT_TRUE(d.toggleReadOnly());
    stat(n.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.on) << std::oct << c.start;
  }
}

TEST_F(EditorFiles, RecoveryFileNamesHashTheUtf8Directory) {
  const QString sub = QString::fromUtf8("\xce\x94\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae \xe2\x82\xac");
  ASSERT_TRUE(QDir(dir).mkpath(sub));
  const QString d = dir + "/" + sub;
  QString md5;
  ASSERT_EQ(sh(dir, "printf %s \"$D\" | md5sum | cut -d' ' -f1", nullptr), 0);
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("D", d);
    p.setProcessEnvironment(env);
    p.start("/bin/bash", {"-c", "printf %s \"$D\" | md5sum | cut -d' ' -f1"});
    p.waitForFinished();
    md5 = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  }
  ASSERT_EQ(md5.size(), 32);
  const QString u = EnvironmentSettings::tolmUserDir();
  EXPECT_EQ(recoveryFileName(Path(d + "/main.c")), u + "/backups/" + md5 + "/main.c");
  EXPECT_EQ(recoveryFileName(Path("main.c")), u + "/backups/unsaved/main.c");

  // The copy is written on the timeout, holds the text as saved, and goes
  // when the document is back to its saved state.
  CodeEditDocument::setAutoRecoveryMinutes(5);
  Questions q;
  ASSERT_EQ(sh(d, "printf 'int main(void)\\r\\n{\\r\\n}\\r\\n' > main.c"), 0);
  CodeEditDocument doc;
  ASSERT_TRUE(doc.load(Path(d + "/main.c")));
  doc.setCaret(1, 1);
  doc.typeText("x");
  doc.autoRecoveryTimeout();
  const QString r = u + "/backups/" + md5 + "/main.c";
  ASSERT_TRUE(QFileInfo::exists(r));
  ASSERT_EQ(sh(d, "printf 'int main(void)\\r\\n{x\\r\\n}\\r\\n' > expected"), 0);
  EXPECT_TRUE(same(r, d + "/expected"));
  // Shorter text between two timeouts: the copy is exactly the shorter text.
  doc.beginTransaction(0, 3);
  doc.deleteText({0, 0}, {1, 0});
  doc.endTransaction();
  doc.autoRecoveryTimeout();
  ASSERT_EQ(sh(d, "printf '{x\\r\\n}\\r\\n' > expected2"), 0);
  EXPECT_TRUE(same(r, d + "/expected2"));
  doc.undo();
  doc.undo();
  EXPECT_FALSE(doc.isModified());
  EXPECT_FALSE(QFileInfo::exists(r));
  EXPECT_FALSE(QFileInfo::exists(u + "/backups/" + md5));
  CodeEditDocument::setAutoRecoveryMinutes(0);
}

TEST_F(EditorFiles, UntitledDocumentsGetTheirOwnCopies) {
  CodeEditDocument::setAutoRecoveryMinutes(5);
  CodeEditDocument a, b;
  a.setText("");
  b.setText("");
  a.setFileName(Path("Untitled"), false);
  b.setFileName(Path("Untitled"), false);
  a.typeText("a");
  b.typeText("b");
  a.autoRecoveryTimeout();
  b.autoRecoveryTimeout();
  ASSERT_TRUE(a.hasRecoveryFile());
  ASSERT_TRUE(b.hasRecoveryFile());
  EXPECT_NE(a.recoveryFilePath(), b.recoveryFilePath());
  CodeEditDocument::setAutoRecoveryMinutes(0);
}

// A copy left by a crash is offered on load, unless another running
// process holds its lock.
TEST_F(EditorFiles, RecoveryPromptAndLock) {
  ASSERT_EQ(sh(dir, "printf 'on disk\\n' > doc.c"), 0);
  const QString r = recoveryFileName(Path(file("doc.c")));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(r).absolutePath()));
  {
    QFile f(r);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("recovered text\nline 2\n");
  }
  QProcess holder;
  holder.start("python3", {"-c", "import fcntl,sys,time\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f, fcntl.LOCK_EX)\n"
                                 "print('locked', flush=True)\ntime.sleep(60)\n",
                           r});
  ASSERT_TRUE(holder.waitForReadyRead(20000));
  ASSERT_EQ(QString::fromLatin1(holder.readLine()).trimmed(), QString("locked"));
  Questions q;
  q.answer = CodeEditDocument::AnswerRecover;
  {
    CodeEditDocument d;
    ASSERT_TRUE(d.load(Path(file("doc.c"))));
    EXPECT_TRUE(q.headings.isEmpty());
    EXPECT_EQ(d.text(), QString("on disk\n"));
    // Nor does the start-up clean-up delete a locked copy.
    ASSERT_EQ(sh(dir, "touch -d '20 days ago' '" + r + "'"), 0);
    cleanUpRecoveryFiles(10);
    EXPECT_TRUE(QFileInfo::exists(r));
  }
  holder.kill();
  holder.waitForFinished();
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("doc.c"))));
  EXPECT_EQ(q.headings, QStringList{"Recover File"});
  EXPECT_EQ(d.text(), QString("recovered text\nline 2\n"));
  EXPECT_TRUE(d.isModified());
  d.undo();
  EXPECT_EQ(d.text(), QString("on disk\n"));
  EXPECT_FALSE(QFileInfo::exists(r)); // back to the saved state

  // Discard deletes the copy and its emptied directory.
  {
    QDir().mkpath(QFileInfo(r).absolutePath());
    QFile f(r);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  q.answer = CodeEditDocument::AnswerDiscard;
  CodeEditDocument e;
  ASSERT_TRUE(e.load(Path(file("doc.c"))));
  EXPECT_EQ(e.text(), QString("on disk\n"));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(r).absolutePath()));
}

TEST_F(EditorFiles, CleanUpDeletesOnlyOldFreeCopies) {
  const QString root = EnvironmentSettings::tolmUserDir() + "/backups";
  ASSERT_TRUE(QDir().mkpath(root + "/aa") && QDir().mkpath(root + "/bb"));
  ASSERT_EQ(sh(root, "printf x > aa/old.c && touch -d '40 days ago' aa/old.c && printf y > bb/new.c"), 0);
  cleanUpRecoveryFiles(0);
  EXPECT_TRUE(QFileInfo::exists(root + "/aa/old.c"));
  cleanUpRecoveryFiles(30);
  EXPECT_FALSE(QFileInfo::exists(root + "/aa"));
  EXPECT_TRUE(QFileInfo::exists(root + "/bb/new.c"));
}

TEST(TextEncodings, ListOfEncodings) {
  // 1 common, 14 ISO, 12 code pages, 13 eastern and 3 others.
  EXPECT_EQ(textCodecNames(false, false).size(), 43);
  const QStringList withDefault = textCodecNames(true, true);
  ASSERT_EQ(withDefault.size(), 44);
  EXPECT_EQ(withDefault.first(), QString("Default~~Common"));
  EXPECT_EQ(withDefault.last(), QString("HP-Roman8~~Others"));
  EXPECT_TRUE(textCodecNames(false, true).contains("CP 1250~~Code Pages"));
  // Every offered name reads and writes through a real codec.
  for (const QString &n : textCodecNames(false, false)) {
    bool unknown = true;
    writingCodec(n, "Default", &unknown);
    EXPECT_FALSE(unknown) << n.toStdString();
  }
}

// Bytes the encoding cannot decode are not replaced silently by a save.
TEST_F(EditorFiles, InvalidBytesAreNotReplacedSilently) {
  ASSERT_EQ(sh(dir, "printf 'caf\\xe9\\n' > latin1 && cp latin1 original"), 0);
  Questions q;
  q.answer = CodeEditDocument::AnswerCancel;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("latin1")), "UTF-8"));
  EXPECT_TRUE(d.hadInvalidBytes());
  d.setCaret(0, 0);
  d.typeText("x");
  EXPECT_FALSE(d.save());
  EXPECT_EQ(q.headings, QStringList{"Invalid characters in file"});
  EXPECT_TRUE(same("latin1", "original"));
  q.answer = CodeEditDocument::AnswerSave;
  EXPECT_TRUE(d.save());
  EXPECT_FALSE(d.hadInvalidBytes());
}

TEST_F(EditorFiles, SaveCopyKeepsPathTimeAndModifiedState) {
  ASSERT_EQ(sh(dir, "printf 'int x;\\n' > a.c && touch -d '2 days ago' a.c"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("a.c"))));
  const QDateTime time = d.fileTime();
  d.setCaret(0, 0);
  d.typeText("static ");
  ASSERT_TRUE(d.saveCopyAs(Path(file("copy.c"))));
  EXPECT_EQ(d.path().toString(), file("a.c"));
  EXPECT_EQ(d.fileTime(), time);
  EXPECT_TRUE(d.isModified());
  EXPECT_EQ(d.fileSize(), 7);
  ASSERT_EQ(sh(dir, "printf 'static int x;\\n' > expected"), 0);
  EXPECT_TRUE(same("copy.c", "expected"));
}

TEST_F(EditorFiles, MaybeSaveAnswers) {
  ASSERT_EQ(sh(dir, "printf 'a' > m.c && printf 'ba' > expected"), 0);
  Questions q;
  CodeEditDocument d;
  ASSERT_TRUE(d.load(Path(file("m.c"))));
  EXPECT_EQ(d.maybeSave(), 1);
  EXPECT_TRUE(q.headings.isEmpty());
  d.typeText("b");
  q.answer = CodeEditDocument::AnswerCancel;
  EXPECT_EQ(d.maybeSave(), -1);
  EXPECT_EQ(q.headings, QStringList{"File m.c is modified"});
  q.answer = CodeEditDocument::AnswerNo;
  EXPECT_EQ(d.maybeSave(), 0);
  q.answer = CodeEditDocument::AnswerYes;
  EXPECT_EQ(d.maybeSave(), 1);
  EXPECT_TRUE(same("m.c", "expected"));
}
