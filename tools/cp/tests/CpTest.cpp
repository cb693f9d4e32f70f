/*
 * Runs the installed cp tool as a separate process and checks its exit status, its messages and
 * the files it leaves behind. The fixture gives each test its own temporary directory, a fixed
 * umask and a fixed locale; a test builds source files there, runs the tool and compares bytes,
 * modes and times. Plain copies are measured against the system's cp in places, while copies with
 * -expandmacros or -includes are compared with text written out in the test. Since most runs start
 * in the temporary directory, relative names and wildcards in the arguments resolve there.
 */
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace programtest;

namespace {

// Called by full path: the program shadows the system's cp.
const QString cp = QStringLiteral(MORVALEN_INSTALL_TREE "/libexec/cp");

// Umask and environment belong to the whole test process and are what the started tools see, so
// the fixture sets both before each test and the expected modes depend on them.
class CpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // With 027 a copy loses group write and all rights for others: 0764 becomes 0740 and 0775
    // becomes 0750. The old mask is stored before the assertion below can leave SetUp, because
    // TearDown runs even then.
    previousMask = umask(027);
    // Set anew for each test, so a test that switches the locale does not affect the next one.
    qputenv("LC_ALL", "C.UTF-8");
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override { umask(previousMask); }

  QString path(const QString &name) const { return dir.filePath(name); }
  // A file with the mode and a modification time in the past.
  QString file(const QString &name, const QByteArray &text, mode_t mode = 0644, time_t time = 1000000000)
  {
    const QString p = path(name);
    // Names may contain directories, such as "src/data.bin", so the parent is made first.
    QDir().mkpath(QFileInfo(p).path());
    EXPECT_TRUE(writeFile(p, text));
    // The mode is set by chmod because the umask would cut the mode of a newly created file; chmod
    // ignores it.
    chmod(p.toLocal8Bit().constData(), mode);
    struct utimbuf times = {time, time};
    // This comes after the write, which would otherwise set the modification time to now.
    utime(p.toLocal8Bit().constData(), &times);
    return p;
  }
  ToolRun copy(const QStringList &arguments) { return run(cp, arguments, dir.path()); }

  QTemporaryDir dir;
  mode_t previousMask = 0;
};

struct stat info(const QString &path)
{
  // Zeroed first, so a failed stat gives mode 0 and time 0 instead of leftover memory, and a check
  // for a mode such as 0750 fails cleanly.
  struct stat s = {};
  stat(path.toLocal8Bit().constData(), &s);
  return s;
}

const char *usageStart = "Usage: cp [option] source... destination\n\n  -D macro=value         Define macro\n";

} // namespace

TEST_F(CpTest, UsageText)
{
  const QString a = file("a", "x");
  // No arguments, a source without destination, and -help in two positions all print the usage to
  // the error stream and count as success. The last case has a complete source and destination,
  // yet must copy nothing, which the check for "b" after the loop confirms.
  for (const QStringList &arguments : QList<QStringList>{{}, {a}, {"-help"}, {a, "-help", path("b")}}) {
    ToolRun r = copy(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.startsWith("Morvalen for ARM cp - Release ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(usageStart));
    EXPECT_TRUE(r.err.endsWith("  -verbose               Produce verbose output\n\n"));
  }
  EXPECT_FALSE(QFileInfo::exists(path("b")));
  // The definition has to be a word of its own after -D; joined to it, the whole word is an
  // unknown option.
  ToolRun r = copy({"-DX=1", a, path("b")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.endsWith(": error: unrecognised option -DX=1\n")) << r.err.toStdString();
  // Here -D is the last word, so no argument is left for it, although source and destination are
  // both present.
  r = copy({a, path("b"), "-D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.endsWith(": error: expected argument for option -D\n")) << r.err.toStdString();
}

// A plain copy is what the system's cp -p makes, less the umask bits.
TEST_F(CpTest, PlainCopyKeepsBytesTimeAndMode)
{
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The 28 bytes also cover CRLF, a lone CR and bytes that are not valid UTF-8.
  QByteArray bytes("line one\r\nline two\rno end\0\xff\xfe", 28);
  // As 7 and 256 have no common factor, the pattern runs through all 256 byte values before it
  // repeats, and the total of 300028 bytes is too much for a copy that handles only a small first
  // block.
  for (int i = 0; i < 300000; ++i)
    bytes += char(i * 7);
  const QString source = file("src/data.bin", bytes, 0764, 1234567890);
  ToolRun r = copy({"-verbose", source, path("ours.bin")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.toStdString(), ("Copying " + source + " to " + path("ours.bin") + "\n").toStdString());
  ASSERT_EQ(run("/bin/cp", {"-p", source, path("theirs.bin")}).status, 0);
  EXPECT_EQ(run("/usr/bin/cmp", {path("ours.bin"), path("theirs.bin")}).status, 0);
  const ToolRun ours = run("/usr/bin/stat", {"-c", "%Y %a", path("ours.bin")});
  // Only the time is taken from the reference. cp -p restores the full mode 0764 whatever the
  // umask, while the tool is expected to give 740, so that is written out below.
  const ToolRun theirs = run("/usr/bin/stat", {"-c", "%Y", path("theirs.bin")});
  EXPECT_EQ(ours.out.toStdString(), theirs.out.trimmed().toStdString() + " 740\n");
}

TEST_F(CpTest, Destinations)
{
  const QString a = file("a.txt", "a"), b = file("b.txt", "b"), c = file("c.txt", "c");
  // Without -makedir the missing directory is an error, and the message names the first source
  // with the file name already added to the directory.
  ToolRun r = copy({a, b, c, path("out/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), ("cp failed: can't copy \"" + a + "\" to \"" + path("out/a.txt") + "\"\n").toStdString());
  r = copy({"-makedir", a, b, c, path("out/")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  for (const char *name : {"a.txt", "b.txt", "c.txt"})
    EXPECT_TRUE(QFileInfo::exists(path(QString("out/") + name)));
  // An existing directory receives the file under its own name.
  r = copy({a, path("out")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(path("out/a.txt")), "a");
  // "plain" does not exist and has no trailing slash, so it is the name of the new file, not of a
  // directory.
  r = copy({a, path("plain")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(QFileInfo(path("plain")).isFile());
  // Without a trailing slash -makedir creates only the parents, deep/er, and the last part becomes
  // the file.
  r = copy({"-makedir", a, path("deep/er/name.txt")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(path("deep/er/name.txt")), "a");

  // Wildcards the shell left alone.
  r = copy({"-makedir", "*.txt", "wild/"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The pattern matches in the working directory alone: deep/er/name.txt from the step above is
  // not among the results.
  EXPECT_EQ(QDir(path("wild")).entryList(QDir::Files), QStringList({"a.txt", "b.txt", "c.txt"}));
  // Patterns without a match are dropped and are no error. The listing below would also be empty
  // if "none" did not exist, so it says only that no file was copied.
  r = copy({"-makedir", "*.none", "?.none", "none/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(QDir(path("none")).entryList(QDir::Files).isEmpty());

  // A directory is not a file to copy.
  r = copy({path("out"), path("copy")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.startsWith("cp failed: can't copy \"")) << r.err.toStdString();
  EXPECT_EQ(copy({path("missing"), path("copy")}).status, 1);
}

TEST_F(CpTest, ReadOnlyTargetIsReplaced)
{
  const QString source = file("s", "new", 0775);
  const QString target = file("t", "old", 0444);
  // The binary copy and the line-by-line text copy are both tried, as each has to cope with a
  // target that has no write permission.
  for (const QStringList &options : QList<QStringList>{{}, {"-expandmacros"}}) {
    // The first pass leaves the target with mode 0750, so the write protection is put back for the
    // second.
    chmod(target.toLocal8Bit().constData(), 0444);
    ToolRun r = copy(options + QStringList{source, target});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A text copy ends its last line with a newline even if the source has none, so "new" becomes
    // "new\n".
    EXPECT_EQ(readFile(target), options.isEmpty() ? "new" : "new\n");
    // The mode comes from the source, 0775 less the umask, and not from the 0444 of the file that
    // was replaced.
    EXPECT_EQ(info(target).st_mode & 07777, 0750u);
    EXPECT_EQ(info(target).st_mtime, info(source).st_mtime);
  }
}

// Copying a file onto itself leaves it untouched, under any name.
TEST_F(CpTest, CopyOntoItselfIsRefused)
{
  // The text holds a macro reference so that an expansion written back into the file would show:
  // with X=1 it would read "keep 1".
  const QString a = file("self/a.txt", "keep $(X)\n");
  // A hard link is the same file under a second path, so comparing path names is not enough to
  // notice it.
  ASSERT_EQ(link(a.toLocal8Bit().constData(), path("self/hard").toLocal8Bit().constData()), 0);
  // The target field is the path expected in the message. It differs from the last argument when
  // that is a directory, as "self" turns into "self/a.txt".
  const struct
  {
    QStringList arguments;
    QString target;
  } cases[] = {
    {{a, a}, a},
    {{a, path("self")}, path("self/a.txt")},
    {{a, path("self/")}, path("self/a.txt")},
    {{a, path("self/hard")}, path("self/hard")},
    {{"-expandmacros", "-D", "X=1", a, a}, a},
    {{"-includes", a, path("self/hard")}, path("self/hard")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    ToolRun r = copy(c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(),
              ("cp failed: can't copy \"" + a + "\" to \"" + c.target + "\"\n").toStdString());
    EXPECT_EQ(readFile(a), "keep $(X)\n");
    EXPECT_EQ(readFile(path("self/hard")), "keep $(X)\n");
  }
}

TEST_F(CpTest, MacroExpansion)
{
  // U stays undefined, the include line must pass through because -includes is not given, and the
  // last line has no newline, which the copy adds.
  const QString source = file("m.txt", "V is $(V), U is $(U), D is $(D), E is $(E)\n#include \"none.h\"\nlast $(W)");
  const QString value = file("value.txt", "from\r\nfile\n");
  // V expands to $(W), which is expanded again to 7. D without "=" is defined as empty, E takes
  // its later definition, and the value starts after the first "=", so "E=a=b" gives "a=b".
  ToolRun r = copy({"-expandmacros", "-D", "V=$(W)", "-D", "W=7", "-D", "D", "-D", "E=1", "-D", "E=a=b", source,
                    path("out.txt")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(path("out.txt")).toStdString(),
            "V is 7, U is $(U), D is , E is a=b\n#include \"none.h\"\nlast 7\n");

  // -M: the whole file, line ends and all; -D and -M in command-line order.
  r = copy({"-expandmacros", "-M", "V=" + value, "-D", "W=x", "-D", "E=1", "-M", "E=" + value, source,
            path("out2.txt")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Two newlines follow the value of E: one is the end of value.txt, the other ends the source
  // line. D has no definition in this run, so its reference stays.
  EXPECT_EQ(readFile(path("out2.txt")).toStdString(),
            "V is from\r\nfile\n, U is $(U), D is $(D), E is from\r\nfile\n\n#include \"none.h\"\nlast x\n");

  // Unlike -D, -M refuses a second "=", and it needs a file name after the first.
  for (const QString &bad : {QString("V=a=b"), QString("V="), QString("V")}) {
    r = copy({"-expandmacros", "-M", bad, source, path("bad.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(), "cp failed: syntax error in argument to \"-M\"\n");
  }
  // The file of a -M is opened even though -expandmacros is not given, and the failure comes
  // before a target is made.
  r = copy({"-M", "V=missing.txt", source, path("bad.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), "cp failed: can't open \"missing.txt\"\n");
  EXPECT_FALSE(QFileInfo::exists(path("bad.txt")));

  // -includes alone leaves references alone.
  r = copy({"-includes", "-D", "V=1", file("plain.txt", "$(V)\n"), path("inc.txt")});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(readFile(path("inc.txt")), "$(V)\n");
}

// A macro that refers to itself ends the run instead of growing the line.
TEST_F(CpTest, SelfReferentialMacroFails)
{
  const QString source = file("loop.txt", "first\nvalue $(A)\nnever\n");
  // A macro can refer to itself directly, through a second macro, or twice, which doubles the text
  // at each step. All three must end with the same final message.
  for (const QStringList &definitions :
       QList<QStringList>{{"-D", "A=x$(A)"}, {"-D", "A=$(B)", "-D", "B=$(A)"}, {"-D", "A=$(A)$(A)"}}) {
    ToolRun r = copy(QStringList{"-expandmacros"} + definitions + QStringList{source, path("loop.out")});
    EXPECT_EQ(r.status, 1);
    // (The expansion itself may say first that the line grew too long.)
    EXPECT_TRUE(r.err.endsWith("cp failed: macro expansion does not end in \"value $(A)\"\n")) << r.err.toStdString();
    // Lines are written as they are finished, so the one before the failing line stays in the
    // target and "never" is not reached.
    EXPECT_EQ(readFile(path("loop.out")), "first\n");
  }
}

TEST_F(CpTest, Includes)
{
  // Relative names: against the working directory at the top level, against
  // the including file's directory below it.
  file("top/inc/a.h", "a1 $(X)\n#include \"sub/b.h\"\na2");
  file("top/inc/sub/b.h", "b1\r\n");
  // The include is followed although it stands in a comment, and the other text on its line is
  // lost. An include with angle brackets is copied as an ordinary line.
  file("top/main.c", "/* #include \"inc/a.h\" */ dropped\r\nmain $(X)\n#include <stdio.h>\n");
  const QString source = file("elsewhere/source.c", "s1\n#include \"inc/a.h\"\ns2 $(X)\n");
  // The source lies in "elsewhere" while the run starts in "top", so "inc/a.h" is found only
  // through the working directory; "sub/b.h" is then looked up beside a.h.
  ToolRun r = run(cp, {"-includes", "-expandmacros", "-D", "X=9", source, path("out.c")}, path("top"));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(path("out.c")).toStdString(), "s1\na1 9\nb1\na2\ns2 9\n");
  r = run(cp, {"-includes", "main.c", path("main.out")}, path("top"));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(path("main.out")).toStdString(), "a1 $(X)\nb1\na2\nmain $(X)\n#include <stdio.h>\n");

  // The same source now fails, because "inc/a.h" does not exist under the new working directory.
  // The line before the include is already in the target.
  r = run(cp, {"-includes", source, path("fail.c")}, path("elsewhere"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), "cp failed: can't read from \"inc/a.h\" \n");
  EXPECT_EQ(readFile(path("fail.c")), "s1\n");
  r = copy({"-includes", path("nothing.c"), path("fail.c")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), ("cp failed: can't read from \"" + path("nothing.c") + "\" \n").toStdString());
  r = copy({"-includes", source, path("no/dir/fail.c")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), ("cp failed: can't write to \"" + path("no/dir/fail.c") + "\" \n").toStdString());
}

// A chain of 65 nested inclusions is copied; one more fails, keeping the
// lines written before.
TEST_F(CpTest, IncludeDepth)
{
  // Files f0 to f64 each include the next one, which makes 65 inclusions, and f65 ends the chain.
  // One line per file gives the 66 lines counted below. f66 is not used until f65 is rewritten to
  // include it.
  for (int i = 0; i <= 66; ++i)
    file(QString("chain/f%1.h").arg(i), QByteArray("f") + QByteArray::number(i) + "\n" +
                                          (i < 65 ? "#include \"f" + QByteArray::number(i + 1) + ".h\"\n" : ""));
  ToolRun r = run(cp, {"-includes", "f0.h", path("chain.out")}, path("chain"));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(path("chain.out")).count('\n'), 66);
  EXPECT_TRUE(readFile(path("chain.out")).endsWith("f64\nf65\n"));

  // This adds inclusion number 66. It fails after f65 has written its own line, so the output ends
  // as before.
  file("chain/f65.h", "f65\n#include \"f66.h\"\n");
  r = run(cp, {"-includes", "f0.h", path("chain.out")}, path("chain"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), "cp failed: #include recursion depth exceeded\n");
  EXPECT_TRUE(readFile(path("chain.out")).endsWith("f64\nf65\n"));

  file("self.h", "line\n#include \"self.h\"\n");
  r = copy({"-includes", "self.h", path("self.out")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), "cp failed: #include recursion depth exceeded\n");
  // The top-level file and its 65 permitted inclusions each write the line once: 66 copies.
  EXPECT_EQ(readFile(path("self.out")), QByteArray("line\n").repeated(66));
}

// Text copies keep the bytes of the text, line ends aside.
TEST_F(CpTest, TextCopyKeepsTheEncoding)
{
  // Valid UTF-8 stands beside the bytes \xe9\xff, which are not, and the three lines end in CRLF,
  // in a lone CR and in nothing. The text copy must turn each end into a newline and keep the
  // other bytes.
  const QByteArray utf8 = "Größe $(UNIT) → ĳ 日本\r\nlatin \xe9\xff raw\rlast";
  const QString source = file("enc.txt", utf8);
  ToolRun r = copy({"-expandmacros", "-D", "UNIT=µm", source, path("enc.out")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(readFile(path("enc.out")).toStdString(), "Größe µm → ĳ 日本\nlatin \xe9\xff raw\nlast\n");
  // Without a text option the line ends stay as they are too.
  r = copy({source, path("plain.out")});
  EXPECT_EQ(readFile(path("plain.out")), utf8);
}

// A text in a single-byte encoding keeps its bytes on lines with macros
// too, whatever the locale, and so do the bytes of a -M file.
TEST_F(CpTest, TextCopyKeepsSingleByteText)
{
  // The bytes \xe9, \xff and \xb5 are not valid UTF-8 here. Decoding the line as UTF-8 to expand
  // its macro and encoding it again would replace them.
  const QByteArray latin1 = "caf\xe9 $(UNIT) \xff\xb5\r\n$(RAW)\n";
  const QString source = file("latin1.txt", latin1);
  const QString raw = file("raw.bin", "\xe4\xf6\xfc\x80\xfe");
  for (const char *locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    qputenv("LC_ALL", locale);
    ToolRun r = copy({"-expandmacros", "-D", "UNIT=mm", "-M", "RAW=" + raw, source, path("latin1.out")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path("latin1.out")).toStdString(), "caf\xe9 mm \xff\xb5\n\xe4\xf6\xfc\x80\xfe\n");
  }
}

// A source that can't be read (missing, a directory) fails as it did, but
// the target an earlier copy made stays as it was, as the system's cp (the
// reference, run on the same cases where it takes them) keeps it.
TEST_F(CpTest, ASourceThatCannotBeReadLeavesTheTarget)
{
  QDir().mkpath(path("a directory"));
  const QString missing = path("missing.txt"), directory = path("a directory");
  const QString target = path("built.txt");
  const QString refused = QStringLiteral("cp failed: can't copy \"%1\" to \"%2\"\n");
  const QString unreadable = QStringLiteral("cp failed: can't read from \"%1\" \n");
  // A plain copy reports "can't copy" with both names, a text copy "can't read from" with the
  // source alone. The reference flag is set only where no options are used, as the system's cp
  // does not know these.
  const struct
  {
    QStringList options;
    QString source;
    QString message;
    bool reference; // the system's cp takes the same command
  } cases[] = {
    {{}, missing, refused.arg(missing, target), true},
    {{}, directory, refused.arg(directory, target), true},
    {{"-expandmacros"}, missing, unreadable.arg(missing), false},
    {{"-includes"}, directory, unreadable.arg(directory), false},
    {{"-expandmacros", "-includes", "-D", "X=1"}, missing, unreadable.arg(missing), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((c.options.join(' ') + ' ' + c.source).toStdString());
    if (c.reference) {
      file("built.txt", "made by an earlier copy\n");
      const ToolRun reference = run(QStringLiteral("/bin/cp"), {c.source, target}, dir.path());
      EXPECT_NE(reference.status, 0);
      EXPECT_EQ(readFile(target), "made by an earlier copy\n") << "the system's cp";
    }
    // The target is written again after the reference run, so the result below depends on the tool
    // alone.
    file("built.txt", "made by an earlier copy\n");
    const ToolRun r = copy(QStringList(c.options) << c.source << target);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(), c.message.toStdString());
    EXPECT_EQ(readFile(target), "made by an earlier copy\n");
  }
}
