// The installer's windows driven as a user drives them: each run installs
// from a data file made with boxtool into a temporary prefix, with the
// desktop folders and the settings under the test's own folders.
#include "ConfigurationList.h"
#include "InstallCheckMessageBox.h"
#include "InstallContext.h"
#include "InstallDesktopItems.h"
#include "InstallMedia.h"
#include "InstallPages.h"
#include "InstallProgressPages.h"
#include "InstallSettingItems.h"
#include "InstallWidgets.h"
#include "InstallWizard.h"
#include "SarnelInstallerApplication.h"

#include "GlassBars.h"
#include "GuiTestSupport.h"
#include "PackageArchive.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// fontconfig keeps its caches until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
  // LeakSanitizer looks this hook up by its exact C name, which is why it has C linkage. A "leak:"
  // line hides the reports whose allocation stack matches the pattern, so leaks that pass through
  // the fontconfig library are dropped while leaks of the tests' own objects are still reported.
  return "leak:libfontconfig.so\n";
}

namespace {

QTemporaryDir &configHome()
{
  // The static is made on first use, when application() asks for the path, and its destructor
  // removes the folder when the process ends. All tests of one process therefore share this one
  // settings folder, which is why SetUp() and TearDown() both empty the settings.
  static QTemporaryDir dir;
  return dir;
}

QApplication *application()
{
  // The lambda is the initialiser of a static, so it runs on the first call only and later calls
  // return the same object. SetUp() calls this before anything else, because the widgets of every
  // test need a QApplication.
  static QApplication *app = [] {
    // Settings of the runs go to the test's own folder, never the home.
    qputenv("XDG_CONFIG_HOME", configHome().path().toLocal8Bit());
    // The variable has to be set before this: QSettings works out the user's configuration folder
    // once and keeps it, so a value set after its first use would be ignored and the runs would
    // write into the real home.
    QApplication *made = testApplication();
    // The organisation and application names choose the file that a default-constructed QSettings
    // opens. The bare QSettings() calls in the fixture and in the tests act on that file.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik Associates Limited"));
    QCoreApplication::setApplicationName(QStringLiteral("installerwindows-tests"));
    return made;
  }();
  return app;
}

QString screens()
{
  return screensDirectory();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
  // QFile does not create missing folders, so the parents are made first; callers can name a file
  // in a tree that does not exist yet. An existing file is replaced whole. A failed open is
  // recorded as a test failure, but it returns only from this helper, not from the calling test.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
  file.write(bytes);
}

QByteArray readFile(const QString &path)
{
  QFile file(path);
  // A file that cannot be opened gives the same empty array as an empty file. Tests that depend on
  // the difference check for existence or for a non-empty result separately.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Result
{
  // The value -1 means that there is no exit code: the program did not start, ran out of time or
  // was ended by a signal. Checks for status 0 therefore fail in all three cases.
  int status = -1;
  QString output;
};

Result runTool(const QString &program, const QStringList &arguments, const QString &directory = QString(),
               int timeout = 60000)
{
  // Standard error is merged into the output so that a failing check can print everything the tool
  // said, in order. The call blocks until the tool ends or the time is up; the default limit is
  // one minute.
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!directory.isEmpty())
    process.setWorkingDirectory(directory);
  process.start(program, arguments);
  Result result;
  if (!process.waitForFinished(timeout)) {
    // After the kill a second wait collects the ended child before the QProcess is destroyed. The
    // result goes back untouched, with status -1 and no output.
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.output = QString::fromLocal8Bit(process.readAll());
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

// One start of the installer in process: the wizard, the product's tree and
// the application, run with a script that plays the user.
class Session
{
public:
  // The arguments begin with the program's own path, as a command line does; the uninstaller's
  // runs pass nothing else. The mode is settled here and not in run(), so tests read
  // installer.mode() and isReady() on a session that has not been run.
  explicit Session(const QStringList &arguments)
      : wizard(new ClassicInstallWizard(nullptr, QPixmap())),
        installer(arguments, nullptr, wizard, &list, false, sarnelLicenceAgreement(), QString(), QString(),
                  QString())
  {
  }

  // Runs the installer; the script is played once its first page shows.
  int run(const std::function<void(Session &)> &script)
  {
    // installer.run() blocks until the installer ends, so the script has to be queued beforehand.
    // The zero timer fires when the event loop first turns inside run(), and from then on play()
    // drives the wizard from within that loop.
    script_ = script;
    QTimer::singleShot(0, [this] { play(); });
    return installer.run();
  }

  // The tests know the pages by these numbers: 1 welcome, 2 upgrade welcome, 3 destination, 9
  // custom setup, 11 to 15 the start pages of installation, removal, modify, repair and upgrade,
  // 16 progress, 17 complete, 18 failed and 20 the licence agreement.
  int pageId() const { return wizard->dialogId(wizard->currentDialog()); }
  InstallWizardDialog *page(int id) const { return wizard->dialog(id); }
  QString header() const { return wizard->headerLabel()->text(); }
  QString pageText() const
  {
    // Only text pages have a text to return; for another kind of page the cast gives null and the
    // result is empty. That makes the call usable as the message of a page check, whichever page
    // is showing.
    auto *text = qobject_cast<InstallTextDialog *>(wizard->currentDialog());
    return text ? text->text() : QString();
  }
  // The click is delivered synchronously, so its whole effect has happened when this returns. On a
  // start page that includes the complete run, which is why scripts can expect page 17 or 18 on
  // the very next line. A click on a disabled button changes nothing, and the page check after it
  // then fails.
  void next() { QTest::mouseClick(wizard->nextButton(), Qt::LeftButton); }
  void back() { QTest::mouseClick(wizard->backButton(), Qt::LeftButton); }
  void cancel() { QTest::mouseClick(wizard->cancelButton(), Qt::LeftButton); }
  void shoot(const QString &name)
  {
    // The picture is only saved, not compared, so a change of appearance fails no test. The name
    // "welcome" gives installer-welcome.png, and a later shot with the same name replaces the
    // earlier one.
    wizard->repaint();
    wizard->grab().save(screens() + QStringLiteral("/installer-") + name + QStringLiteral(".png"));
  }
  void acceptAgreement(bool accept = true)
  {
    // The page is looked up by its number and not taken from the current page. In its button group
    // id 1 accepts and id 0 refuses; until one of them is chosen the wizard keeps Next disabled.
    auto *agreement = qobject_cast<InstallLicenseAgreementDialog *>(page(20));
    ASSERT_NE(agreement, nullptr);
    QTest::mouseClick(agreement->group()->button(accept ? 1 : 0), Qt::LeftButton);
  }

  // The order of these members matters. The installer is given the address of the list and the
  // wizard pointer in the constructor, and members are built in the order they are declared, so
  // both must stand before it; on destruction the installer goes first, while the list still
  // exists.
  ConfigurationList list;
  ClassicInstallWizard *wizard;
  SarnelInstallerApplication installer;

private:
  // Events are processed while the first page is chosen (the check of an
  // installation shows its progress): the script waits for that to end.
  void play()
  {
    // Starting the script too early would let it click while the first page is still being chosen.
    // Each attempt that comes too early queues another one and returns, so the event loop keeps
    // running between attempts.
    if (!installer.hasStarted()) {
      QTimer::singleShot(0, [this] { play(); });
      return;
    }
    script_(*this);
    // A failed ASSERT in a script returns from the script only, with the wizard still open.
    // Leaving the event loop here lets installer.run() return, so the test reports its failure
    // instead of hanging.
    if (!installer.hasEnded())
      QCoreApplication::exit(0);
  }

  std::function<void(Session &)> script_;
};

// Each test gets a new fixture and with it a new temporary folder, but the install macros, the
// settings, the question handlers and the desktop data folder belong to the whole process. SetUp()
// puts them into a known state and TearDown() takes them back, so that the tests do not depend on
// their order.
class InstallerWindowsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    application();
    ASSERT_TRUE(temp.isValid());
    top = temp.path();
    // The macros are cleared, then defined from the path of the started program, and then OSAppDir
    // is overridden so that the default destination falls under the test's own apps folder. Tests
    // that start a second run repeat this sequence, because a run leaves its own values in the
    // macros.
    clearInstallMacros();
    resetOverwriteAnswers();
    defineInstallMacros(top + QStringLiteral("/media/Setup"));
    setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/apps"));
    prefix = top + QStringLiteral("/apps/morvalen_for_arm_3.7");
    share = top + QStringLiteral("/share");
    for (const char *folder : {"/applications", "/mime/packages", "/icons/hicolor/256x256/mimetypes"})
      ASSERT_TRUE(QDir().mkpath(share + QString::fromLatin1(folder)));
    setFreeDesktopDataDirectory(share);
    entry = share + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop");
    // This small script plays the installer program. An installation keeps a copy of it as
    // bin/uninstall, and one test compares the two byte for byte, so its contents only have to be
    // recognisable.
    writeFile(top + QStringLiteral("/media/Setup"), QByteArray("#!/bin/sh\necho the installer\n"));
    // A finished installation is remembered in the settings, and the next start then comes up as
    // an upgrade. What an earlier test left would change the first page and break every script
    // that expects page 1.
    QSettings().clear();
    installInstallerQuestions();
    // Questions are answered here instead of by a dialog. Each is logged as "message | detail";
    // the answer is taken from the front of the list, and once the list is empty the question's
    // default button counts. With one CheckNo in the list, the first question gets No and the
    // second its default.
    setAskUserAnswerer([this](const QString &message, const QString &detail, int, int defaultButton) {
      asked.append(message + QStringLiteral(" | ") + detail);
      return answers.isEmpty() ? defaultButton : answers.takeFirst();
    });
  }
  void TearDown() override
  {
    // The answerer holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed; a question asked later would otherwise reach a dead object.
    setAskUserAnswerer(nullptr);
    setInstallQuestionHandler(nullptr);
    setInstallLocateHandler(nullptr);
    setFreeDesktopDataDirectory(QStringLiteral("/usr/share"));
    QSettings().clear();
    clearInstallMacros();
  }

  // The product's folders; version 2 changes one file, drops one and adds one.
  QString makePayload(int version)
  {
    // Each version has its own folder, so payload1 and payload2 stand side by side and an
    // installed tree can be compared with either. Calling this again with the same version
    // rewrites the same files.
    const QString payload = top + QStringLiteral("/payload%1").arg(version);
    // This file and targets/board.xml carry the version number, and one digit replaces another, so
    // their length stays the same. An upgrade that looked only at sizes would leave the old
    // contents, and the comparison with payload2 would show it.
    writeFile(payload + QStringLiteral("/bin/sarnel"), QByteArray("#!/bin/sh\necho sarnel ") +
                                                           QByteArray::number(version) + "\n");
    writeFile(payload + QStringLiteral("/bin/tolm.xml"), QByteArray("<tolm/>\n"));
    writeFile(payload + QStringLiteral("/bin/FileIcon.png"), QByteArray("file icon"));
    writeFile(payload + QStringLiteral("/bin/TolmIcon.png"), QByteArray("tolm icon"));
    writeFile(payload + QStringLiteral("/targets/board.xml"), QByteArray("<board version='") +
                                                                  QByteArray::number(version) + "'/>\n");
    writeFile(payload + QStringLiteral("/samples/blink/main.c"), QByteArray("int main(void) { return 0; }\n"));
    // lib/old.a exists only in the first version and lib/new.a only in the second. An upgrade from
    // 1 to 2 thus has to delete a file as well as add one, and a recursive diff reports either one
    // if it is missed.
    if (version == 1)
      writeFile(payload + QStringLiteral("/lib/old.a"), QByteArray("!<arch>\n"));
    else
      writeFile(payload + QStringLiteral("/lib/new.a"), QByteArray("!<arch>\nnew"));
    // The flags add up to mode 0755. A file made by writeFile() is not executable, so the
    // program's bits have to be set before the tree is packed.
    QFile::setPermissions(payload + QStringLiteral("/bin/sarnel"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return payload;
  }

  // Packs the payload's folders with boxtool behind a stub; returns the
  // command line that installs from it.
  QStringList dataFile(const QString &payload, const QStringList &extra = {})
  {
    const QString box = payload + QStringLiteral(".box");
    QStringList arguments = {QStringLiteral("-c"), QStringLiteral("-format"), QStringLiteral("2"), box};
    // The tool runs in the payload's folder and gets the top-level folders by name, so the archive
    // holds names such as bin/sarnel without the temporary path. The listing leaves out hidden
    // entries, so a top-level folder whose name starts with a dot would not be packed.
    for (const QString &folder : QDir(payload).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      arguments << folder;
    const Result packed = runTool(QStringLiteral(BOXTOOL), arguments, payload);
    EXPECT_EQ(packed.status, 0) << packed.output;
    // The archive sits behind 0x300 bytes (768) of filler, as it does behind the start script of a
    // real setup. The offset on the command line is hexadecimal, so it is written as 300; the two
    // have to be changed together.
    const QByteArray stub(0x300, '#');
    const QString data = payload + QStringLiteral(".bin");
    writeFile(data, stub + readFile(box));
    // The order is relied upon: element 2 is the data file, and the tests that damage or forge the
    // data write to arguments[2]. Extra options go at the end and so do not move it.
    return QStringList{top + QStringLiteral("/media/Setup"), QStringLiteral("--data-file"), data,
                       QStringLiteral("--data-offset"), QStringLiteral("300")} +
           extra;
  }

  QString diff(const QString &a, const QString &b)
  {
    // The result is empty when diff finds no difference and is its report otherwise, so a failed
    // comparison prints the files concerned. The kept uninstaller and the IConf.xml record are
    // left out, at any depth, because the installation adds them and the payload has neither.
    const Result result =
        runTool(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("uninstall"),
                                         QStringLiteral("-x"), QStringLiteral("IConf.xml"), a, b});
    return result.status == 0 ? QString() : result.output;
  }

  // A plain installation through every page, into the default prefix.
  int install(const QStringList &arguments, bool shots = false)
  {
    // The pages follow one another as 1, 20, 3, 11 and 17, with the proposed destination left
    // alone. The value is the installer's own exit status; a page check that fails inside the
    // script marks the test as failed whatever that status is.
    Session session(arguments);
    return session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 1);
      if (shots)
        s.shoot(QStringLiteral("welcome"));
      s.next();
      ASSERT_EQ(s.pageId(), 20);
      s.acceptAgreement();
      s.next();
      ASSERT_EQ(s.pageId(), 3);
      s.next();
      ASSERT_EQ(s.pageId(), 11);
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      s.next();
    });
  }

  // Everything a test writes lies below this folder, apart from the settings and the pictures, and
  // it is deleted with its contents when the fixture goes.
  QTemporaryDir temp;
  QString top;
  // The destination the wizard proposes by itself; the life-cycle test checks it against the
  // destination page.
  QString prefix;
  // Takes the place of /usr/share as the folder for desktop entries, MIME packages and icons.
  QString share;
  QString entry;
  // Answers for the questions to come, used up from the front. A script may refill the list
  // between two clicks.
  QList<int> answers;
  // The questions asked so far, in order. It grows over several sessions of one test unless the
  // test clears it, and an empty list shows that a run needed no answer.
  QStringList asked;
};

} // namespace

// The installer of a tree, as the build makes it, installs the tree's hidden
// folders too: the C library's header wrappers include what the merged
// include folder keeps under include/.next.
TEST_F(InstallerWindowsTest, TheBuildsSetupInstallsTheTreesHiddenFolders)
{
  const QString payload = makePayload(1);
  writeFile(payload + QStringLiteral("/include/stdlib.h"), QByteArray("#include \".next/5/stdlib.h\"\n"));
  writeFile(payload + QStringLiteral("/include/.next/5/stdlib.h"), QByteArray("int abs(int);\n"));
  writeFile(payload + QStringLiteral("/include/.next/3/tgmath.h"), QByteArray("/* tgmath */\n"));
  writeFile(payload + QStringLiteral("/lib/.keep"), QByteArray());
  const QString setup = top + QStringLiteral("/setup");
  // The script reads its setting from the environment, which the child process inherits. The
  // variable is removed again right after the run, so that tools started later do not see it.
  qputenv("SETUP_COMPRESSION", "0");
  const Result made = runTool(QStringLiteral("sh"), {QStringLiteral(MAKE_SETUP), QStringLiteral(BOXTOOL),
                                                     QStringLiteral(INSTALLER), payload, setup});
  qunsetenv("SETUP_COMPRESSION");
  ASSERT_EQ(made.status, 0) << made.output.toStdString();
  // The stub names the archive's offset.
  const QByteArray stub = readFile(setup + QStringLiteral("/morvalen-setup.bin")).left(512);
  // The archive's offset depends on the length of the start script, so it is read from there
  // rather than assumed. The captured text is lower-case hexadecimal and goes on to --data-offset
  // as it stands.
  const QRegularExpressionMatch offset = QRegularExpression(QStringLiteral("--data-offset ([0-9a-f]+)"))
                                             .match(QString::fromLatin1(stub));
  ASSERT_TRUE(offset.hasMatch()) << stub.toStdString();
  EXPECT_EQ(install({top + QStringLiteral("/media/Setup"), QStringLiteral("--data-file"),
                     setup + QStringLiteral("/morvalen-setup.bin"), QStringLiteral("--data-offset"),
                     offset.captured(1)}),
            0);
  // The folders are compared one by one, so that a failure names the folder. A recursive diff also
  // enters names that start with a dot, so include/.next and the empty lib/.keep are part of the
  // comparison.
  for (const char *folder : {"bin", "include", "lib", "samples", "targets"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(diff(payload + QLatin1Char('/') + QString::fromLatin1(folder),
                   prefix + QLatin1Char('/') + QString::fromLatin1(folder)),
              QString());
  }
  EXPECT_EQ(readFile(prefix + QStringLiteral("/include/.next/5/stdlib.h")), QByteArray("int abs(int);\n"));
}

namespace {

QString linkText(const QString &path)
{
  // readlink() writes no terminating zero and returns the length, so the buffer is cut to that
  // many bytes. The text comes back exactly as stored in the link, which tells "objects/libc.a"
  // from an absolute path to the same file. A path that is missing or not a link gives an empty
  // string.
  QByteArray buffer(4096, '\0');
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
  return n > 0 ? QFile::decodeName(buffer.left(int(n))) : QString();
}

} // namespace

// The build's installer keeps the tree's links as links (an absolute one
// into the tree made relative, one leading outside copied once), leaves the
// benchmark programs out, and its removal leaves no empty settings file or
// desktop folder.
TEST_F(InstallerWindowsTest, TheBuildsSetupInstallsLinksAsLinksAndRemovesEverything)
{
  const QString payload = makePayload(1);
  const QString outside = top + QStringLiteral("/outside");
  // The sizes 2000 here and 3000 for libc.a are the numbers behind the limit on the data file's
  // size further down, and have to be changed together with it.
  writeFile(outside + QStringLiteral("/libgcc.a"), QByteArray(2000, 'g'));
  writeFile(payload + QStringLiteral("/lib/objects/libc.a"), QByteArray(3000, 'c'));
  QDir().mkpath(payload + QStringLiteral("/lib/thumb"));
  ASSERT_EQ(::symlink("../objects/libc.a", QFile::encodeName(payload + QStringLiteral("/lib/thumb/libc.a")).constData()), 0);
  ASSERT_TRUE(QFile::link(payload + QStringLiteral("/lib/objects/libc.a"), payload + QStringLiteral("/lib/libc_abs.a")));
  // This link leads to a folder and not to a file. Followed as a folder, it would bring libc.a
  // into the data a second time under lib/alias.
  ASSERT_EQ(::symlink("objects", QFile::encodeName(payload + QStringLiteral("/lib/alias")).constData()), 0);
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/libgcc.a"), payload + QStringLiteral("/lib/libgcc.a")));
  // More links to that outside file: it is copied once, for the first.
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/libgcc.a"), payload + QStringLiteral("/lib/libgcc_v7.a")));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/libgcc.a"), payload + QStringLiteral("/lib/thumb/libgcc.a")));
  ASSERT_TRUE(QFile::link(QStringLiteral("sarnel"), payload + QStringLiteral("/bin/sarnel-link")));
  // The two names carry the word at the beginning and at the end, so both forms of a benchmark
  // program's name are covered.
  writeFile(payload + QStringLiteral("/bin/bench_editor"), QByteArray("bench"));
  writeFile(payload + QStringLiteral("/bin/adapters_bench"), QByteArray("bench"));
  const QString setup = top + QStringLiteral("/setup");
  qputenv("SETUP_COMPRESSION", "0");
  const Result made = runTool(QStringLiteral("sh"), {QStringLiteral(MAKE_SETUP), QStringLiteral(BOXTOOL),
                                                     QStringLiteral(INSTALLER), payload, setup});
  qunsetenv("SETUP_COMPRESSION");
  ASSERT_EQ(made.status, 0) << made.output.toStdString();
  // Nothing was written into the tree.
  EXPECT_FALSE(QFileInfo::exists(payload + QStringLiteral("/.setup-links")));
  // Each file of the tree once in the data: the links add no copies.
  const qint64 size = QFileInfo(setup + QStringLiteral("/morvalen-setup.bin")).size();
  // The data is stored uncompressed, so sizes add up directly. Stored once, the two large files
  // take 5000 bytes, which leaves 8000 for the start script, the small files and the archive's own
  // data. With the links followed there would be four copies of libc.a and three of libgcc.a,
  // 12000 + 6000 = 18000 bytes, well above the limit of 13000.
  EXPECT_LT(size, 3000 + 2000 + 8000) << "links were followed into copies";
  const QByteArray stub = readFile(setup + QStringLiteral("/morvalen-setup.bin")).left(512);
  const QRegularExpressionMatch offset = QRegularExpression(QStringLiteral("--data-offset ([0-9a-f]+)"))
                                             .match(QString::fromLatin1(stub));
  ASSERT_TRUE(offset.hasMatch());
  ASSERT_EQ(install({top + QStringLiteral("/media/Setup"), QStringLiteral("--data-file"),
                     setup + QStringLiteral("/morvalen-setup.bin"), QStringLiteral("--data-offset"), offset.captured(1)}),
            0);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n'));
  EXPECT_EQ(linkText(prefix + QStringLiteral("/lib/thumb/libc.a")), QStringLiteral("../objects/libc.a"));
  // The link pointed at the payload's absolute path, which means nothing on another machine. It is
  // rewritten relative to the folder it stands in: from lib to lib/objects/libc.a is
  // "objects/libc.a".
  EXPECT_EQ(linkText(prefix + QStringLiteral("/lib/libc_abs.a")), QStringLiteral("objects/libc.a"));
  EXPECT_EQ(linkText(prefix + QStringLiteral("/lib/alias")), QStringLiteral("objects"));
  EXPECT_EQ(linkText(prefix + QStringLiteral("/bin/sarnel-link")), QStringLiteral("sarnel"));
  // The target lies outside the tree and is not delivered with it, so the first link becomes a
  // real file with the target's contents. The other two then point at that file: "libgcc.a" from
  // the same folder, and "../libgcc.a" from lib/thumb.
  EXPECT_FALSE(QFileInfo(prefix + QStringLiteral("/lib/libgcc.a")).isSymLink());
  EXPECT_EQ(readFile(prefix + QStringLiteral("/lib/libgcc.a")), QByteArray(2000, 'g'));
  EXPECT_EQ(linkText(prefix + QStringLiteral("/lib/libgcc_v7.a")), QStringLiteral("libgcc.a"));
  EXPECT_EQ(linkText(prefix + QStringLiteral("/lib/thumb/libgcc.a")), QStringLiteral("../libgcc.a"));
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/bench_editor")));
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/adapters_bench")));
  // The bin folder is not in the list, because the two benchmark programs are in the payload but
  // not in the installation and diff would report them. diff follows links, so here they are
  // compared by contents; their texts were checked above.
  for (const char *folder : {"lib", "samples", "targets"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(diff(payload + QLatin1Char('/') + QString::fromLatin1(folder), prefix + QLatin1Char('/') + QString::fromLatin1(folder)),
              QString());
  }

  // Removal as the kept uninstaller of a per-user installation starts it.
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  // With this, the user's data folder and the folder given to setFreeDesktopDataDirectory() are
  // the same, so the removal finds the desktop items in either of them.
  qputenv("XDG_DATA_HOME", share.toLocal8Bit());
  // A real uninstaller is a new process and knows only its own path. Clearing the macros and
  // defining them from that path gives this run the same start, without what the installation left
  // in them.
  clearInstallMacros();
  defineInstallMacros(prefix + QStringLiteral("/bin/uninstall"));
  {
    Session session({prefix + QStringLiteral("/bin/uninstall")});
    // No option asks for removal; the mode follows from the program that was started,
    // bin/uninstall inside an installation.
    ASSERT_EQ(session.installer.mode(), InstallApplication::Remove);
    EXPECT_EQ(session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 12);
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      s.next();
    }),
              0);
  }
  qputenv("XDG_DATA_HOME", dataHome);
  // exists() follows links and says no for a link whose target is gone. The second test catches a
  // link that was left in place of the folder.
  EXPECT_FALSE(QFileInfo::exists(prefix) || QFileInfo(prefix).isSymLink()) << "removal left files behind";
  EXPECT_FALSE(QFileInfo::exists(QSettings().fileName())) << QSettings().fileName().toStdString();
  EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("/icons/hicolor/256x256/mimetypes")));
  EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("/mime/packages")));
}

// What a killed run leaves (a folder set aside holding product files and
// the user's, the temporaries of unfinished copies) is finished by the next
// run: the product files go, the user's come back.
TEST_F(InstallerWindowsTest, TheNextRunFinishesWhatAnInterruptedOneLeft)
{
  const QString payload1 = makePayload(1);
  ASSERT_EQ(install(dataFile(payload1)), 0);
  // A folder beside the installation, with ".previous" added to its name, is where a run sets
  // files aside. The lines below fill it by hand, so that the state after an interruption is the
  // same every time.
  const QString aside = prefix + QStringLiteral(".previous");
  // The interrupted run's partial copy, set aside, with a file of the user's
  // and a temporary, and a temporary inside the installation.
  writeFile(aside + QStringLiteral("/bin/sarnel"), QByteArray("partial"));
  writeFile(aside + QStringLiteral("/targets/board.xml"), QByteArray("<board"));
  // This path is in no version of the payload, so it can only be the user's. The files around it
  // have names the product also has, which is how the next run can tell them apart.
  writeFile(aside + QStringLiteral("/samples/blink/mine.txt"), QByteArray("mine"));
  writeFile(aside + QStringLiteral("/lib/.pkgAbCdEfGh"), QByteArray());
  // Temporaries come in two shapes, a hidden name of its own and the real name with a suffix. One
  // of the hidden kind is also put into the folder set aside, so both places are covered.
  writeFile(prefix + QStringLiteral("/bin/.pkgQwErTy12"), QByteArray());
  writeFile(prefix + QStringLiteral("/targets/board.xml.tmpZx81Ab7c"), QByteArray("half"));

  const QString payload2 = makePayload(2);
  clearInstallMacros();
  defineInstallMacros(top + QStringLiteral("/media/Setup"));
  setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/apps"));
  {
    // The installation made above is still in the settings, so this start is an upgrade. Its pages
    // are 2, the agreement, 15 and 17; the destination is not asked for again.
    Session session(dataFile(payload2));
    ASSERT_EQ(session.installer.mode(), InstallApplication::Upgrade);
    EXPECT_EQ(session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 2);
      s.next();
      s.acceptAgreement();
      s.next();
      ASSERT_EQ(s.pageId(), 15);
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      s.next();
    }),
              0);
  }
  EXPECT_FALSE(QFileInfo::exists(aside));
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral(".previous-2")));
  EXPECT_EQ(readFile(prefix + QStringLiteral("/samples/blink/mine.txt")), QByteArray("mine"));
  // The user's file has been checked and is removed here only so that the comparison below can ask
  // for an exact match with the payload.
  ASSERT_TRUE(QFile::remove(prefix + QStringLiteral("/samples/blink/mine.txt")));
  // Exactly the new version: no temporaries, no partial files.
  EXPECT_EQ(diff(payload2, prefix), QString());
  const QStringList everything = [&] {
    QStringList found;
    // The walk starts at the apps folder, one level above the installation, so it also finds what
    // was left beside it. Hidden entries have to be asked for, because some of the temporaries
    // start with a dot.
    QDirIterator it(top + QStringLiteral("/apps"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      found.append(it.next());
    return found;
  }();
  for (const QString &path : everything)
    EXPECT_FALSE(path.contains(QStringLiteral(".pkg")) || path.contains(QStringLiteral(".tmp"))) << path.toStdString();
}

// A damaged data file is found before the first file is written: the run
// fails at once, asks nothing, and leaves nothing.
TEST_F(InstallerWindowsTest, DamagedDataFileFailsBeforeTheFirstFile)
{
  const QString payload = makePayload(1);
  QByteArray big;
  // The numbers jump about instead of counting up: 0, 7919, 15838 and so on to 95028, then 2944.
  // The text therefore repeats little and stays large when packed, so most of the data file is
  // file contents and a spot in its middle is likely to hit them.
  for (int i = 0; i < 50000; ++i)
    big += QByteArray::number(i * 7919 % 100003) + ' ';
  writeFile(payload + QStringLiteral("/lib/big.a"), big);
  QStringList arguments = dataFile(payload);
  // Bytes changed inside the contents, where the table stays whole and the
  // data file still opens.
  const QByteArray good = readFile(arguments[2]);
  // Where the contents lie in the data file is not known here, so the loop tries spots from 20 to
  // 80 percent and stops at the first one that leaves the file readable as an archive. Every try
  // starts again from the undamaged bytes, so only one spot is damaged in the end.
  bool opens = false;
  for (int percent = 20; percent <= 80 && !opens; percent += 10) {
    QByteArray bytes = good;
    // The percentage is taken of the part behind the 0x300 filler bytes. With 100000 bytes of
    // archive the first try is at 768 + 20000 = 20768. The product is formed in 64 bits so that a
    // large file cannot overflow it.
    const int at = 0x300 + int(qint64(good.size() - 0x300) * percent / 100);
    // XOR with a value other than zero changes every byte it is applied to, so all eight bytes are
    // sure to differ, whatever they were.
    for (int i = at; i < at + 8; ++i)
      bytes[i] = char(bytes[i] ^ 0x5a);
    writeFile(arguments[2], bytes);
    try {
      // Opening the archive throws an InstallException when the damage has hit something needed to
      // open it; the loop then moves to the next spot. The object is gone at the end of the try
      // block, before the session opens the file itself.
      PackageArchiveInstallMedia media(arguments[2], 0x300);
      opens = true;
    } catch (const InstallException &) {
    }
  }
  ASSERT_TRUE(opens);
  Session session(arguments);
  // The wizard goes through its pages as usual, since the data file still opens. The damage shows
  // only after the click on the start page, which leads to the failed page 18 instead of 17.
  const int status = session.run([&](Session &s) {
    s.next();
    s.acceptAgreement();
    s.next();
    s.next();
    ASSERT_EQ(s.pageId(), 11);
    s.next();
    ASSERT_EQ(s.pageId(), 18) << s.pageText();
    EXPECT_TRUE(s.pageText().startsWith(QStringLiteral("The installation media is damaged"))) << s.pageText();
    s.next();
  });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n'));
  EXPECT_FALSE(QFileInfo::exists(prefix));
  EXPECT_FALSE(QFileInfo::exists(entry));
}

// A display number no X server listens on here: neither its socket file nor
// its abstract socket exists.
QString displayWithNoServer()
{
  // The kernel lists abstract sockets in this file with an "@" before the name. The character
  // after the name is part of the search, so that X99 is not taken as present because X990 is;
  // both a line end and a space are accepted there.
  const QByteArray sockets = readFile(QStringLiteral("/proc/net/unix"));
  // The search covers the numbers 99 to 999 and returns the first free one in the form ":99". With
  // all of them taken the result is empty, which the caller checks before using it.
  for (int n = 99; n < 1000; ++n) {
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
    if (!QFileInfo::exists(socket) && !sockets.contains(("@" + socket + QLatin1Char('\n')).toLatin1()) &&
        !sockets.contains(("@" + socket + QLatin1Char(' ')).toLatin1()))
      return QStringLiteral(":%1").arg(n);
  }
  return QString();
}

// Without a display, or with one that cannot be opened, the program says so
// and how it is used on standard error and ends with status 1; -help does
// the same.
TEST_F(InstallerWindowsTest, WithoutADisplayTheProgramPrintsItsUsage)
{
  const QString unused = displayWithNoServer();
  ASSERT_FALSE(unused.isEmpty());
  const QString cannotOpen = QStringLiteral("error: cannot open the display \"%1\" to show the installer on").arg(unused);
  struct Case
  {
    QStringList arguments;
    // A null platform leaves QT_QPA_PLATFORM unset, so that the program chooses for itself.
    const char *platform;
    // An empty display means that DISPLAY is not set at all, which is a different case from a
    // display that cannot be opened.
    QString display;
    QString firstLine;
  };
  // The cases cover no display, a display without a server, and a request for help, with and
  // without a platform named. The help case on "offscreen" shows that the usage is printed even
  // where a window could be created.
  const Case cases[] = {
      {{}, nullptr, QString(), QStringLiteral("error: no display")},
      {{QStringLiteral("-remove")}, "xcb", QString(), QStringLiteral("error: no display")},
      {{QStringLiteral("-help")}, "offscreen", QString(), QStringLiteral("Usage: installer")},
      {{QStringLiteral("--help")}, nullptr, QString(), QStringLiteral("Usage: installer")},
      {{}, nullptr, unused, cannotOpen},
      {{QStringLiteral("--user-mode-install")}, "xcb", unused, cannotOpen},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + " " + c.display.toStdString());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test itself may run on a desktop. Without this the program would inherit that display
    // and open its wizard there instead of ending.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      environment.remove(QString::fromLatin1(name));
    if (c.platform)
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
    if (!c.display.isEmpty())
      environment.insert(QStringLiteral("DISPLAY"), c.display);
    // A Wayland client without WAYLAND_DISPLAY still looks for a default socket in this folder.
    // Pointing it to the test's folder, which holds none, keeps a running Wayland session from
    // being found.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), top);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(INSTALLER), c.arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    // The message must come first and the usage somewhere after it, both on standard error. The
    // check below holds standard output to being empty, for the help cases too.
    EXPECT_TRUE(errors.startsWith(c.firstLine)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("--data-file <file>"))) << errors.toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray());
  }
}

// One installation is followed through its whole life, in three sessions that share the disk and
// the settings: installed into a typed destination, upgraded there, then removed by its own
// uninstaller. Each part relies on what the one before it left.
TEST_F(InstallerWindowsTest, InstallUpgradeAndRemoveThroughTheWizard)
{
  const QString payload1 = makePayload(1);
  // The destination is not the proposed one and lies outside the apps folder. The second and third
  // sessions are not told about it, so they must find it from what the installation recorded.
  const QString custom = top + QStringLiteral("/opt/morvalen");
  {
    Session session(dataFile(payload1));
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 1);
      EXPECT_TRUE(s.header().contains(QStringLiteral("<b>Welcome</b>"))) << s.header();
      EXPECT_FALSE(s.wizard->backButton()->isEnabled());
      EXPECT_TRUE(s.wizard->nextButton()->isDefault());
      s.shoot(QStringLiteral("welcome"));
      s.next();
      ASSERT_EQ(s.pageId(), 20);
      // Next waits for a choice.
      EXPECT_FALSE(s.wizard->nextButton()->isEnabled());
      EXPECT_TRUE(s.wizard->backButton()->isEnabled());
      s.acceptAgreement();
      EXPECT_TRUE(s.wizard->nextButton()->isEnabled());
      EXPECT_TRUE(s.wizard->nextButton()->isDefault());
      s.shoot(QStringLiteral("agreement"));
      s.next();
      ASSERT_EQ(s.pageId(), 3);
      auto *destination = qobject_cast<InstallChooseDestinationDialog *>(s.page(3));
      EXPECT_EQ(destination->lineEdit()->text(), prefix);
      // The proposed path is selected first so that typing replaces it instead of adding to it.
      // The DestDir macro follows the field with each key, which is why it can be checked before
      // Next is clicked.
      destination->lineEdit()->selectAll();
      QTest::keyClicks(destination->lineEdit(), custom);
      EXPECT_EQ(installMacroText(QStringLiteral("DestDir")), custom);
      s.shoot(QStringLiteral("destination"));
      // Back and forth keeps the choice.
      s.back();
      ASSERT_EQ(s.pageId(), 20);
      // The agreement is not accepted a second time. Next works at once because the choice
      // survived going back, and the typed path is shown to have survived by the comparison of the
      // installed tree below.
      s.next();
      ASSERT_EQ(s.pageId(), 3);
      s.next();
      ASSERT_EQ(s.pageId(), 11);
      s.shoot(QStringLiteral("start-installation"));
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Installation Complete")));
      EXPECT_EQ(s.pageText(), QStringLiteral("Morvalen for ARM 3.7 has now been installed.<p>Click Finish to "
                                             "terminate the installer."));
      // When the work is done there is nothing left to go back to or to cancel, so only Next, now
      // named Finish, remains usable.
      EXPECT_FALSE(s.wizard->backButton()->isEnabled());
      EXPECT_FALSE(s.wizard->cancelButton()->isEnabled());
      EXPECT_EQ(s.wizard->nextButton()->text(), QStringLiteral("&Finish"));
      s.shoot(QStringLiteral("complete"));
      s.next();
    });
    EXPECT_EQ(status, 0);
    // Three values of the exit state occur in these tests: 1 after a completed installation, 2
    // after a completed removal, and 0 after a run that failed or whose agreement was refused. It
    // is separate from the process status, which is 0 for both kinds of success.
    EXPECT_EQ(session.installer.exitState(), 1);
  }
  EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n'));
  EXPECT_EQ(diff(payload1, custom), QString());
  EXPECT_EQ(readFile(custom + QStringLiteral("/bin/uninstall")), readFile(top + QStringLiteral("/media/Setup")));
  const Result valid = runTool(QStringLiteral("desktop-file-validate"), {entry});
  EXPECT_EQ(valid.status, 0) << valid.output;
  // The line end belongs to the expected text, so the command must end there; an entry with
  // further arguments would not match.
  EXPECT_TRUE(readFile(entry).contains("Exec=" + custom.toUtf8() + "/bin/sarnel\n"));
  {
    // The record reloads into a fresh tree and matches the disk.
    InstallApplication context;
    ConfigurationList tree;
    ASSERT_TRUE(tree.loadConfiguration(custom + QStringLiteral("/bin/IConf.xml")));
    ASSERT_TRUE(tree.checkInstalled());
    // Counting the items found fully installed and comparing with the number of all items asks for
    // every component to be in place, not just some of them.
    EXPECT_EQ(tree.countItems(InstallConfigurationItem::fullyInstalled, true), tree.itemCount());
  }

  // A second start finds the installation and upgrades it in place; a file
  // the user made there stays.
  writeFile(custom + QStringLiteral("/samples/blink/notes.txt"), QByteArray("mine"));
  const QString payload2 = makePayload(2);
  clearInstallMacros();
  defineInstallMacros(top + QStringLiteral("/media/Setup"));
  setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/apps"));
  {
    Session session(dataFile(payload2));
    EXPECT_EQ(session.installer.mode(), InstallApplication::Upgrade);
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 2);
      EXPECT_FALSE(s.wizard->backButton()->isEnabled());
      s.shoot(QStringLiteral("upgrade-welcome"));
      s.next();
      ASSERT_EQ(s.pageId(), 20);
      s.acceptAgreement();
      s.next();
      ASSERT_EQ(s.pageId(), 15);
      s.shoot(QStringLiteral("start-upgrade"));
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Upgrade Complete")));
      s.next();
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(readFile(custom + QStringLiteral("/samples/blink/notes.txt")), QByteArray("mine"));
  // The file has served its purpose. It is in no payload, so the exact comparison below would
  // report it.
  ASSERT_TRUE(QFile::remove(custom + QStringLiteral("/samples/blink/notes.txt")));
  EXPECT_EQ(diff(payload2, custom), QString());
  EXPECT_FALSE(QFileInfo::exists(custom + QStringLiteral(".previous")));

  // Removal, as the kept uninstaller starts it.
  clearInstallMacros();
  defineInstallMacros(custom + QStringLiteral("/bin/uninstall"));
  {
    Session session({custom + QStringLiteral("/bin/uninstall")});
    EXPECT_EQ(session.installer.mode(), InstallApplication::Remove);
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 12);
      EXPECT_FALSE(s.wizard->backButton()->isEnabled());
      EXPECT_TRUE(s.pageText().contains(QStringLiteral("Remove All User Data")));
      // The break between the first two paragraphs is one blank line: the
      // page is at most one line taller than the same text without it.
      auto *removal = qobject_cast<InstallTextDialog *>(s.wizard->currentDialog());
      ASSERT_NE(removal, nullptr);
      ASSERT_TRUE(s.pageText().contains(QStringLiteral("</p><br/><p>")));
      // A second label with the same font, format and wrapping serves as the measure; only the
      // break is taken out of its text.
      QLabel plain;
      plain.setFont(removal->textLabel()->font());
      plain.setTextFormat(Qt::RichText);
      plain.setWordWrap(true);
      plain.setText(QString(s.pageText()).remove(QStringLiteral("<br/>")));
      // Both heights are taken at the page's real width, so the wrapped lines are the same and
      // cancel out, and the difference is the break alone. It must be more than nothing and at
      // most one line plus a pixel: with a line spacing of 17, from 1 to 18.
      const int width = removal->textLabel()->width();
      const int extra = removal->textLabel()->heightForWidth(width) - plain.heightForWidth(width);
      EXPECT_GT(extra, 0);
      EXPECT_LE(extra, QFontMetrics(removal->textLabel()->font()).lineSpacing() + 1);
      s.shoot(QStringLiteral("start-removal"));
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Uninstall Complete")));
      s.next();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(session.installer.exitState(), 2);
  }
  EXPECT_FALSE(QFileInfo::exists(custom)) << "removal left files behind";
  EXPECT_FALSE(QFileInfo::exists(entry));
  EXPECT_FALSE(QSettings().contains(QStringLiteral("/Tarvik Associates Limited/Morvalen for ARM/Installer/3.7/DestDir")));
}

namespace {

// Every file and link below folder, relative to it.
QStringList filesBelow(const QString &folder)
{
  QStringList found;
  // Hidden names and system entries are asked for because the default listing leaves them out; the
  // system flag also brings in links whose target is missing. A folder that does not exist gives
  // an empty list.
  QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    found.append(QDir(folder).relativeFilePath(it.next()));
  // The order in which a folder is read is not fixed. Sorting lets two lists, taken before and
  // after a run, be compared directly.
  found.sort();
  return found;
}

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
  // Whether the variable existed is kept apart from its value, because an unset and an empty
  // variable both read as empty. The old state is taken in the initialisers, before the body
  // overwrites it. Only the pointer to the name is stored, so the name must outlive the object, as
  // a string literal does.
  ScopedVariable(const char *name, const QByteArray &value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
  {
    qputenv(name, value);
  }
  ~ScopedVariable()
  {
    // A variable that did not exist before is removed again rather than left empty, since programs
    // can tell the two apart.
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

} // namespace

// The installation's uninstaller started without options after a per-user
// installation works on the user's folders, as the installation did: the
// desktop entry, the file types and their icons go from the user's data
// folder, the system's (here the test's share folder) is never looked at.
// The uninstaller of a system-wide installation keeps to the system's.
TEST_F(InstallerWindowsTest, ThePlainUninstallerTakesTheModeTheInstallationWasMadeWith)
{
  const QString user = top + QStringLiteral("/user-data");
  // The variable stays set for the whole test, through all its sessions, and is put back even when
  // an ASSERT leaves the test early.
  ScopedVariable data("XDG_DATA_HOME", user.toLocal8Bit());
  const QString payload = makePayload(1);
  ASSERT_EQ(install(dataFile(payload, {QStringLiteral("--user-mode-install")})), 0);
  // In user mode the installation goes to the user's data folder, although OSAppDir names the apps
  // folder; the option outweighs the macro.
  const QString installed = user + QStringLiteral("/morvalen_for_arm_3.7");
  EXPECT_EQ(diff(payload, installed), QString());
  // What the run put into the user's data folder besides the installation:
  // the desktop entry, the file types' packages and their icons.
  QStringList desktopFiles;
  // The installation itself lies in the same folder, so the list is cut down to the three places
  // for desktop items. It is kept to check later that exactly these files are gone.
  for (const QString &file : filesBelow(user))
    if (file.startsWith(QStringLiteral("applications/")) || file.startsWith(QStringLiteral("mime/packages/")) ||
        file.startsWith(QStringLiteral("icons/")))
      desktopFiles.append(file);
  ASSERT_FALSE(desktopFiles.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop")))
      << desktopFiles.join(QLatin1Char(' ')).toStdString();
  // The system's folders, as a new process starts with them.
  EXPECT_EQ(filesBelow(share), QStringList());
  // The folder is a setting of the whole process. It is named again here so that the uninstaller's
  // session does not start with the one the user-mode run worked on.
  setFreeDesktopDataDirectory(share);
  // An entry with the same file name as the product's lies in the system's place. A removal that
  // worked on the wrong folders would delete it, and the list taken next would no longer match.
  writeFile(share + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop"),
            QByteArray("[Desktop Entry]\nType=Application\nName=system-wide\nExec=true\n"));
  const QStringList system = filesBelow(share);

  clearInstallMacros();
  defineInstallMacros(installed + QStringLiteral("/bin/uninstall"));
  {
    // The command line holds the path alone. That this is a user-mode installation has to come
    // from what the installation left behind.
    Session session({installed + QStringLiteral("/bin/uninstall")});
    ASSERT_TRUE(session.installer.isReady());
    EXPECT_EQ(session.installer.mode(), InstallApplication::Remove);
    EXPECT_TRUE(session.installer.isUserMode());
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 12);
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Uninstall Complete")));
      s.next();
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(QFileInfo::exists(installed)) << filesBelow(installed).join(QLatin1Char(' ')).toStdString();
  QStringList ours;
  // Only the files the installation put there, and files bearing the product's name, count as left
  // over. Anything else that has appeared in the user's folder is not held against the removal.
  for (const QString &file : filesBelow(user))
    if (desktopFiles.contains(file) || file.contains(QStringLiteral("tarvikassociateslimited")))
      ours.append(file);
  EXPECT_EQ(ours, QStringList());
  EXPECT_EQ(filesBelow(share), system);

  // Installed for the whole system, the uninstaller keeps to the system's
  // folders: the entry there goes.
  ASSERT_TRUE(QFile::remove(share + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop")));
  clearInstallMacros();
  defineInstallMacros(top + QStringLiteral("/media/Setup"));
  setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/apps"));
  setFreeDesktopDataDirectory(share);
  // The same data file without the option: now the product goes to the default prefix and its
  // entry to the share folder, although the variable still names the user's folder.
  ASSERT_EQ(install(dataFile(payload)), 0);
  ASSERT_TRUE(QFileInfo::exists(entry));
  setFreeDesktopDataDirectory(share);
  clearInstallMacros();
  defineInstallMacros(prefix + QStringLiteral("/bin/uninstall"));
  {
    Session session({prefix + QStringLiteral("/bin/uninstall")});
    EXPECT_FALSE(session.installer.isUserMode());
    EXPECT_EQ(session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 12);
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      s.next();
    }),
              0);
  }
  EXPECT_FALSE(QFileInfo::exists(prefix));
  EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(InstallerWindowsTest, FailedUpgradeLeavesTheInstalledVersionAsItWas)
{
  const QString payload1 = makePayload(1);
  ASSERT_EQ(install(dataFile(payload1)), 0);
  ASSERT_EQ(diff(payload1, prefix), QString());
  // The record and the desktop entry are kept byte for byte. The tree comparison leaves the record
  // out, so this is the only check that a failed upgrade has not rewritten it.
  const QByteArray record = readFile(prefix + QStringLiteral("/bin/IConf.xml"));
  const QByteArray desktop = readFile(entry);
  ASSERT_FALSE(record.isEmpty());

  // The new version's data file is forged: one of its names climbs out of
  // its folder, so that component fails.  Both answers to the failure
  // question end on the failed page.
  const QString payload2 = makePayload(2);
  // The regular data file is built first for its command line. Its contents are then replaced by
  // the forged archive behind the same 0x300 bytes, so the offset in the arguments still holds.
  QStringList arguments = dataFile(payload2);
  {
    PackageArchive forged;
    QDirIterator it(payload2, QDir::Files, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
      names.append(it.next());
    // The iterator's order can differ between file systems. Sorted names give the same archive
    // every time, with the extra entry at the same place, right after bin/tolm.xml.
    names.sort();
    for (const QString &path : names) {
      forged.addFile(path, QDir(payload2).relativeFilePath(path));
      if (path.endsWith(QLatin1String("bin/tolm.xml")))
        forged.addData(QByteArray("escape"), QDateTime::currentDateTime(), 0100644,
                       QStringLiteral("lib/../../../../escaped.txt"));
    }
    const QString box = top + QStringLiteral("/forged.box");
    forged.save(box);
    writeFile(arguments[2], QByteArray(0x300, '#') + readFile(box));
  }
  // Both answers have to end the same way. The second round also shows that the first failure did
  // no harm, because it starts as an upgrade again and finds the same old version.
  for (const int answer : {int(CheckNo), int(CheckYes)}) {
    // How many questions the failure leads to is not fixed here, so the list holds more answers
    // than needed. If it ran out, the default button would decide and the round would no longer
    // test its own answer.
    answers = {answer, answer, answer, answer, answer, answer, answer, answer};
    asked.clear();
    clearInstallMacros();
    defineInstallMacros(top + QStringLiteral("/media/Setup"));
    setInstallMacro(QStringLiteral("OSAppDir"), top + QStringLiteral("/apps"));
    Session session(arguments);
    ASSERT_TRUE(session.installer.isReady()) << asked.join(QLatin1Char('\n'));
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 2) << asked.join(QLatin1Char('\n'));
      s.next();
      s.acceptAgreement();
      s.next();
      ASSERT_EQ(s.pageId(), 15);
      s.next();
      ASSERT_EQ(s.pageId(), 18) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Upgrade Failed")));
      s.shoot(QStringLiteral("failed"));
      s.next();
    });
    EXPECT_EQ(status, 1) << "a failed upgrade reported success";
    // The value 0 means that nothing was completed, even though an installation exists: the old
    // version that was kept.
    EXPECT_EQ(session.installer.exitState(), 0);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(diff(payload1, prefix), QString()) << "answer " << answer;
    EXPECT_EQ(readFile(prefix + QStringLiteral("/bin/IConf.xml")), record);
    EXPECT_EQ(readFile(entry), desktop);
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral(".previous")));
    EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/escaped.txt")));
  }
}

TEST_F(InstallerWindowsTest, FailedInstallationLeavesNothingBehindAndReportsFailure)
{
  const QString payload = makePayload(1);
  QStringList arguments = dataFile(payload);
  {
    PackageArchive forged;
    // The archive is put together by hand, with good entries before and after the one that fails.
    // Files are thus already written when the failure comes, and the checks below show that they
    // are taken away again.
    forged.addFile(payload + QStringLiteral("/bin/sarnel"), QStringLiteral("bin/sarnel"));
    forged.addFile(payload + QStringLiteral("/bin/TolmIcon.png"), QStringLiteral("bin/TolmIcon.png"));
    // The first folder in the name decides which component the entry belongs to. With "targets" it
    // is the Target Definition Files, and the question checked below names them.
    forged.addData(QByteArray("escape"), QDateTime::currentDateTime(), 0100644,
                   QStringLiteral("targets/../../../../escaped.txt"));
    forged.addFile(payload + QStringLiteral("/samples/blink/main.c"), QStringLiteral("samples/blink/main.c"));
    const QString box = top + QStringLiteral("/forged.box");
    forged.save(box);
    writeFile(arguments[2], QByteArray(0x300, '#') + readFile(box));
  }
  // "No" goes on past the failed component; the run is still a failure.
  for (const int answer : {int(CheckNo), int(CheckYes)}) {
    // One answer is enough: the run asks a single question, as the check on the size of the list
    // confirms. The list of questions is emptied for each round so that this count starts from
    // zero.
    answers = {answer};
    asked.clear();
    Session session(arguments);
    const int status = session.run([&](Session &s) {
      s.next();
      s.acceptAgreement();
      s.next();
      s.next();
      ASSERT_EQ(s.pageId(), 11);
      s.next();
      ASSERT_EQ(s.pageId(), 18) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Installation Failed")));
      // The failed page tells the two ways apart. After No the run went on and ends as not
      // installed; after Yes it counts as cancelled by the user.
      if (answer == CheckNo)
        EXPECT_TRUE(s.pageText().startsWith(QStringLiteral("Morvalen for ARM 3.7 has not been installed.")))
            << s.pageText();
      else
        EXPECT_TRUE(s.pageText().startsWith(QStringLiteral("Installation has been cancelled by user.")))
            << s.pageText();
      s.next();
    });
    EXPECT_EQ(status, 1) << "a failed installation reported success";
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('\n'));
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Target Definition Files Installation Failed"))) << asked[0];
    EXPECT_FALSE(QFileInfo::exists(prefix)) << "the failed installation left files";
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/escaped.txt")));
    // Nothing may stay in the settings, since a leftover entry would make the next start look for
    // an installation. The second round depends on this too: it clicks through the pages of a
    // first installation.
    EXPECT_TRUE(QSettings().allKeys().isEmpty()) << QSettings().allKeys().join(QLatin1Char(' '));
  }
}

TEST_F(InstallerWindowsTest, ModifyChangesTheFeaturesAndRepairRestoresFiles)
{
  const QString payload = makePayload(1);
  const QStringList arguments = dataFile(payload);
  ASSERT_EQ(install(arguments), 0);

  // Modify: the custom page shows the installed features; taking one away
  // removes only its files.
  {
    // The session gets the same data file as the installation, with the option added at the end.
    // It starts on the custom page at once, without welcome or agreement.
    Session session(arguments + QStringList{QStringLiteral("-modify")});
    EXPECT_EQ(session.installer.mode(), InstallApplication::Modify);
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 9);
      // The mode is checked again here because the installation is examined between the
      // constructor and the first page, and that must not change what the user asked for.
      EXPECT_EQ(s.installer.mode(), InstallApplication::Modify) << "modify turned into another mode";
      EXPECT_FALSE(s.wizard->backButton()->isEnabled()) << "Back with no page to go back to";
      auto *custom = qobject_cast<InstallCustomSetupDialog *>(s.page(9));
      QTreeWidgetItem *samples = nullptr;
      // The features form a tree, so an iterator is used that visits every level. The title is in
      // column 1; an item that is not found leaves the pointer null and stops the script at the
      // check below.
      QTreeWidgetItemIterator it(custom->tree());
      for (; *it; ++it)
        if ((*it)->text(1) == QStringLiteral("Sample Files"))
          samples = *it;
      ASSERT_NE(samples, nullptr);
      custom->tree()->setCurrentItem(samples);
      EXPECT_TRUE(custom->descriptionLabel()->text().contains(QStringLiteral("Currently installed.")))
          << custom->descriptionLabel()->text();
      // Level 0: the question first; No keeps the feature.
      answers = {CheckNo};
      // The menu's choice is made by calling the slot directly. The same call is made twice with
      // different answers, so the change in willInstall() can come only from the answer.
      custom->popupSelected(2);
      EXPECT_TRUE(static_cast<CustomItem *>(samples)->item()->willInstall());
      answers = {CheckYes};
      custom->popupSelected(2);
      EXPECT_FALSE(static_cast<CustomItem *>(samples)->item()->willInstall());
      s.shoot(QStringLiteral("custom-setup"));
      s.next();
      ASSERT_EQ(s.pageId(), 13);
      s.shoot(QStringLiteral("start-modify"));
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Modify Complete")));
      s.next();
    });
    EXPECT_EQ(status, 0);
  }
  // The folder itself has to go with its files. That the other features stayed is shown by the
  // next check.
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/samples")));
  EXPECT_EQ(readFile(prefix + QStringLiteral("/targets/board.xml")), readFile(payload + QStringLiteral("/targets/board.xml")));

  // Repair: a lost file and a damaged one come back; nothing is removed.
  ASSERT_TRUE(QFile::remove(prefix + QStringLiteral("/bin/tolm.xml")));
  // One file was deleted and this one is overwritten, so the repair has to notice wrong contents
  // as well as an absent file.
  writeFile(prefix + QStringLiteral("/targets/board.xml"), QByteArray("damaged"));
  {
    Session session(arguments + QStringList{QStringLiteral("-repair")});
    const int status = session.run([&](Session &s) {
      ASSERT_EQ(s.pageId(), 14);
      EXPECT_EQ(s.installer.mode(), InstallApplication::Repair) << "repair turned into another mode";
      s.shoot(QStringLiteral("start-repair"));
      s.next();
      ASSERT_EQ(s.pageId(), 17) << s.pageText();
      EXPECT_TRUE(s.header().contains(QStringLiteral("Repair Complete")));
      s.next();
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(readFile(prefix + QStringLiteral("/bin/tolm.xml")), readFile(payload + QStringLiteral("/bin/tolm.xml")));
  EXPECT_EQ(readFile(prefix + QStringLiteral("/targets/board.xml")), readFile(payload + QStringLiteral("/targets/board.xml")));
  // The feature taken away stays away.
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/samples")));
  // The desktop entry belongs to the part that was kept, so neither the modify run nor the repair
  // may take it away.
  EXPECT_TRUE(QFileInfo::exists(entry));
}

TEST_F(InstallerWindowsTest, RefusedAgreementAndCancelEndWithFailureStatus)
{
  // Both sessions use the same data file, and neither gets as far as writing, so the second one
  // starts from the same state as the first.
  const QStringList arguments = dataFile(makePayload(1));
  {
    Session session(arguments);
    const int status = session.run([&](Session &s) {
      s.next();
      // Refusing is a choice as well and enables Next, but the way then leads to the failed page
      // and past the destination.
      s.acceptAgreement(false);
      EXPECT_TRUE(s.wizard->nextButton()->isEnabled());
      s.next();
      ASSERT_EQ(s.pageId(), 18);
      EXPECT_EQ(s.pageText(), QStringLiteral("License agreement not accepted<p>Click Finish to terminate the installer."));
      s.next();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(session.installer.exitState(), 0);
  }
  {
    // Cancel asks; No goes on, Yes ends the run unfinished.
    Session session(arguments);
    const int status = session.run([&](Session &s) {
      // The question is answered inside the click, so the outcome can be checked on the next line.
      // After No the run must still be open.
      answers = {CheckNo};
      s.cancel();
      ASSERT_FALSE(s.installer.hasEnded());
      ASSERT_EQ(asked.size(), 1);
      EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The installation is not complete | Setup has not installed "
                                                     "Morvalen for ARM.<p>Are you sure")))
          << asked[0];
      answers = {CheckYes};
      // Closing the window is Cancel.
      s.wizard->close();
      // Closing may end the run or leave the window standing, but the window must not vanish while
      // the installer goes on without it.
      EXPECT_TRUE(s.wizard->isVisible() || s.installer.hasEnded());
    });
    EXPECT_EQ(status, 1);
    // One question came from the cancel that was answered No and one from closing the window. The
    // refused agreement in the first session asked nothing.
    EXPECT_EQ(asked.size(), 2);
  }
  EXPECT_FALSE(QFileInfo::exists(prefix));
}

TEST_F(InstallerWindowsTest, WizardFrameFollowsThePageFlags)
{
  // The frame is tested without an installer application: only a context for the pages, a wizard
  // and two text pages. The context is declared first so that it outlives what refers to it.
  InstallApplication context;
  ClassicInstallWizard wizard(nullptr, QPixmap());
  auto *plain = new InstallTextDialog(&context, QStringLiteral("Plain"), QStringLiteral("sub"), QStringLiteral("text"),
                                      InstallWizardDialog::NextDisabled);
  auto *stuck = new InstallTextDialog(&context, QStringLiteral("Stuck"), QString(), QString(),
                                      InstallWizardDialog::BackDisabled | InstallWizardDialog::NextDisabled);
  EXPECT_EQ(wizard.addDialog(plain, 5), 5);
  EXPECT_EQ(wizard.addDialog(stuck, 6), 6);
  wizard.showDialog(5);
  EXPECT_EQ(wizard.headerLabel()->text(), QStringLiteral("<b>Plain</b><p><ul>sub"));
  EXPECT_FALSE(wizard.nextButton()->isEnabled());
  // The page is showing while its flags change, and the frame must follow at once, without the
  // page being shown again.
  plain->setFlags(0);
  EXPECT_TRUE(wizard.nextButton()->isEnabled());
  EXPECT_TRUE(wizard.nextButton()->isDefault());
  wizard.showDialog(6);
  // With Back and Next both disabled, Cancel is the only button left and takes over the Return
  // key.
  EXPECT_TRUE(wizard.cancelButton()->isDefault());
  EXPECT_EQ(wizard.size(), QSize(496, 354));
  try {
    // An unknown number must raise an exception. The line after it is reached only when none was
    // thrown, and then records the failure.
    wizard.showDialog(99);
    ADD_FAILURE() << "a missing page was shown";
  } catch (const InstallException &error) {
    EXPECT_EQ(error.message, QStringLiteral("Attempted to show dialog NULL dialog"));
  }
  int cancels = 0;
  // The signal carries the page that was showing, here the one with number 6. Counting the calls
  // makes sure that closing sends it exactly once.
  QObject::connect(&wizard, &InstallWizard::cancelClicked, [&](InstallWizardDialog *page) {
    EXPECT_EQ(page, stuck);
    ++cancels;
  });
  wizard.close();
  EXPECT_EQ(cancels, 1);
  // The wizard only reports the wish to close. With no application connected to act on it, the
  // window has to stay.
  EXPECT_TRUE(wizard.isVisible()) << "closing the window ended it without the application";
}

TEST_F(InstallerWindowsTest, ProgressPageCountsTheTree)
{
  InstallApplication context;
  ConfigurationList list;
  context.setConfigurationList(&list);
  InstallProgressDialog progress(&context, QStringLiteral("Installing"), QString());
  progress.setMode(InstallProgressDialog::Checking);
  EXPECT_EQ(progress.title(), QStringLiteral("Checking For Installed Components"));
  EXPECT_FALSE(progress.currentProgressShown());
  // Checking takes one step for each item of the tree.
  EXPECT_EQ(progress.totalBar()->totalSteps(), list.itemCount());
  progress.setMode(InstallProgressDialog::Mode(2));
  EXPECT_EQ(progress.title(), QString());
  EXPECT_EQ(progress.totalBar()->totalSteps(), 0);
  progress.setMode(InstallProgressDialog::Upgrading);
  // An upgrade goes over the tree twice as far as the bar is concerned: a tree of 30 items gives
  // 60 steps.
  EXPECT_EQ(progress.totalBar()->totalSteps(), 2 * list.itemCount());
  progress.starting(list.childItems()[0]);
  progress.finished(list.childItems()[0]);
  progress.starting(list.childItems()[1]);
  progress.finished(list.childItems()[1]);
  // Each pair of starting and finished counts one step, and skipped items are added in one go. Two
  // pairs and three skipped items make 2 + 3 = 5.
  progress.skipped(3);
  EXPECT_EQ(progress.totalBar()->progress(), 5);
}

// The installed program as a user runs it: the installer of a tree of the
// build's own programs, made by the build's script, started under Xvfb and
// driven with the keyboard; then the programs it installed are run from
// the prefix, and the installation is upgraded and removed.
namespace {
bool haveXvfbTools()
{
  // xvfb-run supplies the display, xdotool the key strokes and import the pictures. If one of them
  // is missing, the tests that need them are skipped and not failed.
  for (const char *tool : {"xvfb-run", "xdotool", "import"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return false;
  return true;
}

// A tree of the installation's shape under top/product holding the programs
// a user starts first (linked, not copied) and the data files beside them,
// and the setup made from it with boxtool under top/setup.  The data file's
// path, or empty after a failure.
QString makeProductSetup(const QString &top)
{
  const QString tree = QStringLiteral(MORVALEN_INSTALL_TREE);
  const QString product = top + QStringLiteral("/product");
  const QStringList programs = {QStringLiteral("sarnel"), QStringLiteral("boxtool"), QStringLiteral("zephbuild"),
                                QStringLiteral("symview"),
                                QStringLiteral("linkgen")};
  if (!QDir().mkpath(product + QStringLiteral("/bin")))
    return QString();
  // Executable files are taken only when they are on the list; files that are not executable are
  // data of the programs and are all taken. That keeps the setup small while the chosen programs
  // still find what they read from their own folder.
  for (const QFileInfo &info : QDir(tree + QStringLiteral("/bin")).entryInfoList(QDir::Files)) {
    if (info.isExecutable() && !programs.contains(info.fileName()))
      continue;
    // A copy is made only where a link cannot be created. The links lead outside the tree that is
    // packed, and the setup script packs such a link as the file it leads to, so the installation
    // still receives real files.
    if (!QFile::link(info.absoluteFilePath(), product + QStringLiteral("/bin/") + info.fileName()) &&
        !QFile::copy(info.absoluteFilePath(), product + QStringLiteral("/bin/") + info.fileName()))
      return QString();
  }
  // A folder the build does not have is passed over. One that exists but cannot be linked makes
  // the whole setup fail, which the caller sees as an empty path.
  for (const char *folder : {"targets", "libexec"})
    if (QFileInfo(tree + QLatin1Char('/') + QString::fromLatin1(folder)).isDir() &&
        !QFile::link(tree + QLatin1Char('/') + QString::fromLatin1(folder),
                     product + QLatin1Char('/') + QString::fromLatin1(folder)))
      return QString();
  const QString setup = top + QStringLiteral("/setup");
  // Stored without compression: packing the sanitizer build's programs
  // would take minutes.
  qputenv("SETUP_COMPRESSION", "0");
  const Result made = runTool(QStringLiteral("sh"), {QStringLiteral(MAKE_SETUP), QStringLiteral(BOXTOOL),
                                                     QStringLiteral(INSTALLER), product, setup});
  qunsetenv("SETUP_COMPRESSION");
  EXPECT_EQ(made.status, 0) << made.output;
  return made.status == 0 ? setup + QStringLiteral("/morvalen-setup.bin") : QString();
}

// One run of an installer program under its own X display, typing the keys
// once the wizard shows; the program's exit status.
QByteArray driveInstaller(const QString &state, const QString &program, const QString &picture, const QString &wait,
                          const QString &keys, const QStringList &arguments)
{
  // The number comes from the process id and lies between 100 and 899, so that test processes
  // running side by side start at different displays: id 12345 gives 100 + 345 = 445. With -a,
  // xvfb-run looks for another number if this one is taken.
  const QString display = QString::number(100 + getpid() % 800);
  QDir().mkpath(state);
  // The script receives the program, its state folder, the picture, what to wait for and the keys,
  // in this order, and then the installer's own arguments. In these tests the wait is "exists:"
  // for a first installation, "again:" for an upgrade, "gone:" for a removal, and "kill:" or
  // "term:" to stop a run at a given file. The limit is three minutes.
  const Result driven = runTool(
      QStringLiteral("xvfb-run"),
      QStringList{QStringLiteral("-a"), QStringLiteral("-n"), display, QStringLiteral("-s"),
                  QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"), QStringLiteral(DRIVE_INSTALLER),
                  program, state, screens() + QStringLiteral("/installer-xvfb-") + picture, wait, keys} +
          arguments,
      QString(), 180000);
  EXPECT_EQ(driven.status, 0) << driven.output << readFile(state + QStringLiteral("/installer.log")).toStdString();
  EXPECT_EQ(readFile(state + QStringLiteral("/second")).trimmed(), QByteArray("0")) << "second start";
  // Two statuses have to be kept apart: the one checked above is the script's own, while the
  // installer's is read from a file the script leaves. It is returned as text, and a missing file
  // gives an empty value that matches no expected number.
  return readFile(state + QStringLiteral("/status")).trimmed();
}
} // namespace

TEST_F(InstallerWindowsTest, InstallerProgramInstallsWorkingProgramsUnderXvfb)
{
  if (!haveXvfbTools())
    GTEST_SKIP() << "needs xvfb-run, xdotool and import";
  const QString product = top + QStringLiteral("/product");
  const QString setup = top + QStringLiteral("/setup");
  const QString data = makeProductSetup(top);
  ASSERT_FALSE(data.isEmpty());

  const QString state = top + QStringLiteral("/state");
  // The driven program has its home below the state folder, so a user-mode installation ends up
  // there and not in the home of whoever runs the tests.
  const QString installed = state + QStringLiteral("/home/data/morvalen_for_arm_3.7");
  const QString record = installed + QStringLiteral("/bin/IConf.xml");
  auto drive = [&](const QString &program, const QString &picture, const QString &wait, const QString &keys,
                   const QStringList &arguments) {
    return driveInstaller(state, program, picture, wait, keys, arguments);
  };

  // Welcome, accept the agreement, destination, Install.
  EXPECT_EQ(drive(data, QStringLiteral("install"), QStringLiteral("exists:") + record,
                  QStringLiteral("Return alt+a Return Return Return"), {QStringLiteral("--user-mode-install")}),
            QByteArray("0"));
  EXPECT_EQ(readFile(installed + QStringLiteral("/bin/uninstall")), readFile(setup + QStringLiteral("/Setup")));
  // Only bin is compared, because the product tree was put together from links. diff follows them,
  // so the installed files are compared with the contents of the build's programs.
  const Result same = runTool(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("uninstall"),
                                                       QStringLiteral("-x"), QStringLiteral("IConf.xml"),
                                                       product + QStringLiteral("/bin"), installed + QStringLiteral("/bin")});
  EXPECT_EQ(same.status, 0) << same.output;
  const QString desktop = state + QStringLiteral("/home/data/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop");
  const Result valid = runTool(QStringLiteral("desktop-file-validate"), {desktop});
  EXPECT_EQ(valid.status, 0) << valid.output;
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/share/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop")));

  // The installed programs run from the prefix.
  const QString package = top + QStringLiteral("/check.box");
  // The tool runs with the installation as its working folder, so the archive holds the relative
  // name that the listing is searched for afterwards.
  const Result packed = runTool(installed + QStringLiteral("/bin/boxtool"),
                                {QStringLiteral("-c"), package, QStringLiteral("bin/tolm.xml")}, installed);
  EXPECT_EQ(packed.status, 0) << packed.output;
  const Result listing = runTool(installed + QStringLiteral("/bin/boxtool"), {QStringLiteral("-t"), package});
  EXPECT_EQ(listing.status, 0) << listing.output;
  EXPECT_TRUE(listing.output.contains(QStringLiteral("bin/tolm.xml"))) << listing.output;
  const Result copied = runTool(installed + QStringLiteral("/libexec/cp"),
                                {installed + QStringLiteral("/bin/tolm.xml"), top + QStringLiteral("/tolm-copy.xml")});
  EXPECT_EQ(copied.status, 0) << copied.output;
  EXPECT_EQ(readFile(top + QStringLiteral("/tolm-copy.xml")), readFile(installed + QStringLiteral("/bin/tolm.xml")));
  // zephbuild starts its engine from the installation's libexec.
  const Result build = runTool(installed + QStringLiteral("/bin/zephbuild"), {});
  // The program is started with nothing to build, so its exit status says little and is not
  // checked. The title line shows that the engine was found and started, and the second check that
  // the shell did not refuse it.
  EXPECT_TRUE(build.output.contains(QStringLiteral("ZephBuild - Release"))) << build.output;
  EXPECT_FALSE(build.output.contains(QStringLiteral("can't execute"))) << build.output;
  {
    QProcess sarnel;
    // The installed program runs as a separate process without a screen. The variable
    // MORVALEN_QUIT_WHEN_SHOWN is set so that it ends by itself, and home, configuration and
    // runtime folders point into the state folder so that it leaves the tester's own settings
    // alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MORVALEN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), state + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), state + QStringLiteral("/home/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), state + QStringLiteral("/runtime"));
    sarnel.setProcessEnvironment(environment);
    sarnel.setProcessChannelMode(QProcess::MergedChannels);
    sarnel.start(installed + QStringLiteral("/bin/sarnel"), {});
    ASSERT_TRUE(sarnel.waitForFinished(60000)) << "the installed sarnel did not end";
    EXPECT_EQ(sarnel.exitCode(), 0) << sarnel.readAll().toStdString();
  }

  // A second start finds the installation and upgrades it: welcome,
  // agreement, Upgrade.
  EXPECT_EQ(drive(data, QStringLiteral("upgrade"), QStringLiteral("again:") + record,
                  QStringLiteral("Return alt+a Return Return"), {QStringLiteral("--user-mode-install")}),
            QByteArray("0"));
  EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/bin/sarnel")).isExecutable());

  // The kept uninstaller removes everything.
  EXPECT_EQ(drive(installed + QStringLiteral("/bin/uninstall"), QStringLiteral("remove"),
                  QStringLiteral("gone:") + installed, QStringLiteral("Return"), {QStringLiteral("--user-mode-install")}),
            QByteArray("0"));
  EXPECT_FALSE(QFileInfo::exists(installed)) << "removal left files behind";
  EXPECT_FALSE(QFileInfo::exists(desktop));
}

namespace {

// The setup of the given tree made by the build's script under setup; the
// data file's path, or empty after a failure.
QString makeSetupOf(const QString &tree, const QString &setup)
{
  qputenv("SETUP_COMPRESSION", "0");
  const Result made = runTool(QStringLiteral("sh"), {QStringLiteral(MAKE_SETUP), QStringLiteral(BOXTOOL),
                                                     QStringLiteral(INSTALLER), tree, setup});
  qunsetenv("SETUP_COMPRESSION");
  // The failure is recorded here with the script's output. The empty path then lets the caller
  // stop with a simple check.
  EXPECT_EQ(made.status, 0) << made.output;
  return made.status == 0 ? setup + QStringLiteral("/morvalen-setup.bin") : QString();
}

} // namespace

// A per-user installation killed (SIGKILL) part-way through its files is
// removed whole by the uninstaller it left, started without options: the
// run's record held everything it had written by then.
TEST_F(InstallerWindowsTest, AnInstallationKilledPartWayIsRemovedWhollyByItsUninstaller)
{
  if (!haveXvfbTools())
    GTEST_SKIP() << "needs xvfb-run, xdotool and import";
  const QString product = makePayload(1);
  // Enough files that the run is still writing them when it is killed.
  for (int i = 0; i < 4000; ++i)
    writeFile(product + QStringLiteral("/lib/many/f%1.dat").arg(i, 4, 10, QLatin1Char('0')),
              QByteArray(2048, char('a' + i % 26)));
  // The payload has 7 files of its own, so the total is 4007. It is compared with what the killed
  // run left, to prove that the run really was stopped part-way.
  const int total = filesBelow(product).size();
  const QString data = makeSetupOf(product, top + QStringLiteral("/setup"));
  ASSERT_FALSE(data.isEmpty());
  const QString state = top + QStringLiteral("/state");
  const QString userData = state + QStringLiteral("/home/data");
  const QString installed = userData + QStringLiteral("/morvalen_for_arm_3.7");

  // The run is killed when the file number 100 of the 4000 appears, with most of them still to be
  // written. The expected status is what a shell reports for a child ended by a signal, 128 plus
  // its number: 128 + 9 = 137 for SIGKILL.
  EXPECT_EQ(driveInstaller(state, data, QStringLiteral("killed"),
                           QStringLiteral("kill:") + installed + QStringLiteral("/lib/many/f0100.dat"),
                           QStringLiteral("Return alt+a Return Return Return"), {QStringLiteral("--user-mode-install")}),
            QByteArray::number(128 + SIGKILL));
  const QStringList left = filesBelow(installed);
  ASSERT_GT(left.size(), 0);
  ASSERT_LT(left.size(), total) << "the run ended before it was killed";
  // The uninstaller has to be there although the run did not finish. It must therefore be in place
  // before the mass of the files, or a stopped installation could not be removed.
  ASSERT_TRUE(QFileInfo(installed + QStringLiteral("/bin/uninstall")).isExecutable());
  // This list is used only in the message of the last check, to show what the killed run had left
  // among the desktop items.
  const QStringList desktopBefore = filesBelow(userData + QStringLiteral("/applications")) +
                                    filesBelow(userData + QStringLiteral("/mime/packages"));

  // No option is passed, so the uninstaller must find out by itself that it belongs to a user-mode
  // installation, from a record that the killed run left unfinished.
  EXPECT_EQ(driveInstaller(state, installed + QStringLiteral("/bin/uninstall"), QStringLiteral("killed-remove"),
                           QStringLiteral("gone:") + installed, QStringLiteral("Return"), {}),
            QByteArray("0"));
  EXPECT_FALSE(QFileInfo::exists(installed)) << filesBelow(installed).size() << " files left: "
                                              << filesBelow(installed).mid(0, 10).join(QLatin1Char(' ')).toStdString()
                                              << runTool(QStringLiteral("find"), {installed}).output.toStdString()
                                              << readFile(state + QStringLiteral("/installer.log")).toStdString();
  QStringList ours;
  for (const QString &file : filesBelow(userData))
    if (file.startsWith(QStringLiteral("morvalen_for_arm_3.7")) || file.contains(QStringLiteral("tarvikassociateslimited")))
      ours.append(file);
  EXPECT_EQ(ours, QStringList()) << "before the removal: " << desktopBefore.join(QLatin1Char(' ')).toStdString();
}

// An upgrade stopped part-way leaves the installed version as it was: killed
// (SIGKILL) while the new files are written, or terminated (SIGTERM), when
// it ends with status 1 and leaves nothing of the new version.  The next
// upgrade, after the killed one, ends with exactly the new version.
TEST_F(InstallerWindowsTest, AnUpgradeKilledOrTerminatedPartWayLeavesTheInstalledVersionAsItWas)
{
  if (!haveXvfbTools())
    GTEST_SKIP() << "needs xvfb-run, xdotool and import";
  const QString payload1 = makePayload(1);
  const QString payload2 = makePayload(2);
  // Only the new version has the many files. The first installation stays quick, and the upgrade
  // is long enough to be stopped in the middle.
  for (int i = 0; i < 4000; ++i)
    writeFile(payload2 + QStringLiteral("/lib/many/f%1.dat").arg(i, 4, 10, QLatin1Char('0')),
              QByteArray(2048, char('a' + i % 26)));
  const QString data1 = makeSetupOf(payload1, top + QStringLiteral("/setup1"));
  const QString data2 = makeSetupOf(payload2, top + QStringLiteral("/setup2"));
  ASSERT_FALSE(data1.isEmpty());
  ASSERT_FALSE(data2.isEmpty());
  const QString state = top + QStringLiteral("/state");
  const QString userData = state + QStringLiteral("/home/data");
  const QString installed = userData + QStringLiteral("/morvalen_for_arm_3.7");
  const QString record = installed + QStringLiteral("/bin/IConf.xml");
  const QString desktop = userData + QStringLiteral("/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop");
  const QStringList user = {QStringLiteral("--user-mode-install")};

  ASSERT_EQ(driveInstaller(state, data1, QStringLiteral("upgrade-first"), QStringLiteral("exists:") + record,
                           QStringLiteral("Return alt+a Return Return Return"), user),
            QByteArray("0"));
  ASSERT_EQ(diff(payload1, installed), QString());
  const QByteArray recordBefore = readFile(record);
  const QByteArray desktopBefore = readFile(desktop);
  ASSERT_FALSE(desktopBefore.isEmpty());

  struct Case
  {
    const char *name;
    const char *how;
    // The status the installer is expected to end with. The checks after the run also use it to
    // tell the two cases apart.
    int status;
  };
  // SIGKILL cannot be caught, so the status is 128 + 9 = 137. SIGTERM can, and the installer is
  // expected to end in order with its failure status 1.
  const Case cases[] = {{"killed", "kill:", 128 + SIGKILL}, {"terminated", "term:", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Stopped while the new version's files are being written.
    EXPECT_EQ(driveInstaller(state, data2, QStringLiteral("upgrade-") + QString::fromLatin1(c.name),
                             QString::fromLatin1(c.how) + installed + QStringLiteral(".installing/lib/many/f0100.dat"),
                             QStringLiteral("Return alt+a Return Return"), user),
              QByteArray::number(c.status));
    // The new files are written to a folder of their own, the installation's name with
    // ".installing" added. A run stopped at that point has not touched the old version, its record
    // or its desktop entry.
    EXPECT_EQ(diff(payload1, installed), QString());
    EXPECT_EQ(readFile(record), recordBefore);
    EXPECT_EQ(readFile(desktop), desktopBefore);
    EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".previous")));
    // A killed process has no chance to tidy up, so its unfinished folder may remain and is not
    // checked. A terminated one must have removed it.
    if (c.status == 1) {
      EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".installing")));
    }
  }

  EXPECT_EQ(driveInstaller(state, data2, QStringLiteral("upgrade-whole"), QStringLiteral("again:") + record,
                           QStringLiteral("Return alt+a Return Return"), user),
            QByteArray("0"));
  EXPECT_EQ(diff(payload2, installed), QString());
  // The folder that the killed run may have left is gone as well, so the finished upgrade leaves
  // no trace of the earlier attempts.
  EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".installing")));
  EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".previous")));
  EXPECT_TRUE(readFile(desktop).contains(("Exec=" + installed + "/bin/sarnel").toUtf8())) << readFile(desktop).toStdString();
}

// As root the installer writes to the fixed system folders: the product
// under /usr/share, its menu entry, MIME package and icons under
// /usr/share/applications, /usr/share/mime and /usr/share/icons.  The run
// happens in a private mount namespace whose /usr/share is an overlay and
// whose three desktop folders are empty tmpfs mounts, so nothing reaches
// the machine's own folders; the checks run inside it (the test re-starts
// itself there).
TEST_F(InstallerWindowsTest, RootInstallsUpgradesAndRemovesInAPrivateMountNamespace)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "the system folders are exercised only as root (in a private mount namespace)";
  if (!haveXvfbTools() || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    GTEST_SKIP() << "needs xvfb-run, xdotool, import and unshare";
  const QString data = makeProductSetup(top);
  ASSERT_FALSE(data.isEmpty());
  // The link in /proc leads to the test program itself, whatever name it was started by, so the
  // same binary can be started again inside the namespace.
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // In the script $0 is the test program and $1 the folder for the overlay, as sh -c hands them
  // over. The mounts are made private first, because they could otherwise spread to the machine's
  // own namespace. Each failure prints the same words, which are searched for later, and exec
  // makes the test's status that of the whole command.
  const QString script = QStringLiteral(
      "mount --make-rprivate / || { echo 'namespace set-up failed'; exit 3; }; "
      "mkdir -p \"$1/upper\" \"$1/work\" && "
      "mount -t overlay overlay -o lowerdir=/usr/share,upperdir=\"$1/upper\",workdir=\"$1/work\" /usr/share || "
      "{ echo 'namespace set-up failed'; exit 3; }; "
      "mount -t tmpfs tmpfs /usr/share/applications && mount -t tmpfs tmpfs /usr/share/mime && "
      "mount -t tmpfs tmpfs /usr/share/icons || { echo 'namespace set-up failed'; exit 3; }; "
      "MORVALEN_INSTALLER_NAMESPACE=1 exec \"$0\" --gtest_also_run_disabled_tests "
      "--gtest_filter=InstallerWindowsTest.DISABLED_RootRunsInsideTheNamespace");
  // The inner test has a fixture and a temporary folder of its own, so it is told through the
  // environment where the setup and its product tree are. This test's folder stays in place until
  // the inner one has ended.
  qputenv("MORVALEN_SETUP_DATA", data.toLocal8Bit());
  qputenv("MORVALEN_SETUP_PRODUCT", (top + QStringLiteral("/product")).toLocal8Bit());
  // The limit of ten minutes is above the three runs inside, each of which may take up to three
  // minutes.
  const Result inner = runTool(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"),
                                                           QStringLiteral("-c"), script, self,
                                                           top + QStringLiteral("/overlay")},
                               QString(), 600000);
  qunsetenv("MORVALEN_SETUP_DATA");
  qunsetenv("MORVALEN_SETUP_PRODUCT");
  // Containers and some kernels refuse the namespace or the overlay even to root. That says
  // nothing about the installer, so the test is skipped and shows the reason.
  if (inner.output.contains(QStringLiteral("unshare failed")) ||
      inner.output.contains(QStringLiteral("namespace set-up failed")))
    GTEST_SKIP() << "no private mount namespace with an overlay here: " << inner.output.toStdString();
  EXPECT_EQ(inner.status, 0) << inner.output.toStdString();
  // The status alone is not enough: a filter that matches no test, or a test that is skipped, also
  // ends with 0. The summary line must say that one test passed.
  EXPECT_TRUE(inner.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << inner.output.toStdString();
  // Nothing reached the machine's folders.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/share/morvalen_for_arm_3.7")));
  EXPECT_FALSE(QFileInfo::exists(
      QStringLiteral("/usr/share/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop")));
}

// The part of the test above that runs in the namespace.
TEST_F(InstallerWindowsTest, DISABLED_RootRunsInsideTheNamespace)
{
  // The name keeps the test out of ordinary runs, and this check covers runs that ask for disabled
  // tests. Without the variable the steps below would write to the machine's real folders.
  if (qgetenv("MORVALEN_INSTALLER_NAMESPACE") != "1")
    GTEST_SKIP() << "runs only inside the namespace the root test makes";
  // SetUp() has just pointed the desktop folders to the test's share folder. Here the fixed system
  // folder is meant, so that choice is undone.
  setFreeDesktopDataDirectory(QStringLiteral("/usr/share"));
  const QString data = QString::fromLocal8Bit(qgetenv("MORVALEN_SETUP_DATA"));
  const QString product = QString::fromLocal8Bit(qgetenv("MORVALEN_SETUP_PRODUCT"));
  ASSERT_TRUE(QFileInfo(data).isFile()) << data.toStdString();
  const QString state = top + QStringLiteral("/state");
  const QString installed = QStringLiteral("/usr/share/morvalen_for_arm_3.7");
  const QString record = installed + QStringLiteral("/bin/IConf.xml");
  const QString desktop = QStringLiteral("/usr/share/applications/tarvikassociateslimited-sarnel-for-arm-3.7.desktop");
  const QString mime = QStringLiteral("/usr/share/mime/packages/application-x-tarvik-associates-limited-kqp.xml");

  // Welcome, accept the agreement, destination, Install.
  EXPECT_EQ(driveInstaller(state, data, QStringLiteral("root-install"), QStringLiteral("exists:") + record,
                           QStringLiteral("Return alt+a Return Return Return"), {}),
            QByteArray("0"));
  const Result same = runTool(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("uninstall"),
                                                       QStringLiteral("-x"), QStringLiteral("IConf.xml"),
                                                       product + QStringLiteral("/bin"), installed + QStringLiteral("/bin")});
  EXPECT_EQ(same.status, 0) << same.output;
  const Result valid = runTool(QStringLiteral("desktop-file-validate"), {desktop});
  EXPECT_EQ(valid.status, 0) << valid.output;
  const Result mimeValid = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), mime});
  EXPECT_EQ(mimeValid.status, 0) << mimeValid.output;
  // The record is root's own and others cannot change it.
  struct stat info;
  ASSERT_EQ(stat(QFile::encodeName(record).constData(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  // The mask 022 picks the write bits of group and others. Mode 0644 gives 0 and passes; 0664
  // would give 020 and fail.
  EXPECT_EQ(info.st_mode & 022, 0u);
  // An installed program runs from there.
  const QString package = top + QStringLiteral("/check.box");
  const Result packed = runTool(installed + QStringLiteral("/bin/boxtool"),
                                {QStringLiteral("-c"), package, QStringLiteral("bin/tolm.xml")}, installed);
  EXPECT_EQ(packed.status, 0) << packed.output;
  const Result listing = runTool(installed + QStringLiteral("/bin/boxtool"), {QStringLiteral("-t"), package});
  EXPECT_TRUE(listing.output.contains(QStringLiteral("bin/tolm.xml"))) << listing.output;

  // Upgrade: welcome, agreement, Upgrade.
  EXPECT_EQ(driveInstaller(state, data, QStringLiteral("root-upgrade"), QStringLiteral("again:") + record,
                           QStringLiteral("Return alt+a Return Return"), {}),
            QByteArray("0"));
  EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/bin/sarnel")).isExecutable());

  // The kept uninstaller removes everything, the desktop items too.
  EXPECT_EQ(driveInstaller(state, installed + QStringLiteral("/bin/uninstall"), QStringLiteral("root-remove"),
                           QStringLiteral("gone:") + installed, QStringLiteral("Return"), {}),
            QByteArray("0"));
  EXPECT_FALSE(QFileInfo::exists(installed)) << "removal left files behind";
  EXPECT_FALSE(QFileInfo::exists(desktop));
  EXPECT_FALSE(QFileInfo::exists(mime));
  // Nothing of the product is left in the three desktop folders.
  for (const char *folder : {"/usr/share/applications", "/usr/share/mime/packages", "/usr/share/icons/hicolor"}) {
    // The folders began as empty mounts, so whatever is found in them was made by the runs above.
    // A folder that no longer exists has nothing to walk through, which is fine too.
    QDirIterator it(QString::fromLatin1(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString left = it.next();
      EXPECT_FALSE(left.contains(QStringLiteral("tarvik"))) << left.toStdString();
    }
  }
}

// The associate-files page lists the tree's association items (and the
// desktop MIME types); the product's own tree makes no association item.
TEST_F(InstallerWindowsTest, TheAssociatePageListsTheAssociationItems)
{
  InstallApplication context;
  InstallConfigurationList list;
  context.setConfigurationList(&list);
  // The tree is built by hand: an item is attached to the parent it is constructed with, so the
  // results of new need no variable of their own.
  auto *base = new InstallConfigurationItem(&list, QStringLiteral("Base"), QString(), 0, true, -1);
  new InstallFileAssociationConfigurationItem(1, QStringLiteral(".kqs"), QStringLiteral("Morvalen Session File"), base,
                                              QStringLiteral("Sessions"), QString(), 3, true, -1);
  // The two associations are built alike but for their texts and the flag, which is false here.
  // The page lists one entry, so an item with that flag off is left out.
  new InstallFileAssociationConfigurationItem(1, QStringLiteral(".kqx"), QStringLiteral("Hidden Type"), base,
                                              QStringLiteral("Hidden"), QString(), 3, false, -1);
  InstallAssociateFilesDialog page(&context);
  ASSERT_EQ(page.count(), 1);
  EXPECT_EQ(page.list()->topLevelItem(0)->text(0), QStringLiteral(".kqs Files"));
  page.list()->setCurrentItem(page.list()->topLevelItem(0));
  EXPECT_EQ(page.descriptionLabel()->text(), QStringLiteral("<b>Description:</b> Morvalen Session File."));

  ConfigurationList product;
  QList<InstallConfigurationItem *> all, associations;
  product.findItems("InstallConfigurationItem", all);
  product.findItems("InstallFileAssociationConfigurationItem", associations);
  // The plain class name finds the product's items in number. This guards the next check, which
  // would also pass on a tree that was empty or had not been built.
  EXPECT_GT(all.size(), 10);
  EXPECT_TRUE(associations.isEmpty());
}

// Pictures of the pages and questions no run above stops on.
TEST_F(InstallerWindowsTest, PicturesOfTheOtherPagesAndQuestions)
{
  // The session is built but not run. The pages exist already, so each can be shown by its number
  // without going through the wizard.
  Session session(dataFile(makePayload(1)));
  ClassicInstallWizard *wizard = session.wizard;
  auto picture = [&](int id, const QString &name) {
    wizard->showDialog(id);
    session.shoot(name);
  };
  picture(8, QStringLiteral("configuration"));
  auto *configuration = qobject_cast<InstallConfigurationDialog *>(session.page(8));
  EXPECT_TRUE(configuration->group()->button(1)->isChecked()) << "the mode of the command line is not shown";
  picture(19, QStringLiteral("help"));
  picture(4, QStringLiteral("program-folder"));

  // The progress page in the middle of a run.
  auto *progress = qobject_cast<InstallProgressDialog *>(session.page(16));
  progress->setMode(InstallProgressDialog::Installing);
  wizard->showDialog(progress);
  progress->setConfigurationPrefix(QStringLiteral("Installing "));
  QList<InstallConfigurationItem *> archives;
  session.list.findItems("InstallArchiveConfigurationItem", archives);
  // Four items are needed: three are finished, and the fourth is left in the middle while the
  // picture is taken.
  ASSERT_GE(archives.size(), 4);
  for (int i = 0; i < 3; ++i) {
    progress->starting(archives[i]);
    progress->finished(archives[i]);
  }
  progress->starting(archives[3]);
  // The inner bar stands at 60 of 100 while the outer one stays at 3, because an item counts only
  // when it is finished. The label is made of the prefix and the name of the item in progress.
  progress->setTaskTotalSteps(100);
  progress->setTaskProgress(60);
  EXPECT_EQ(progress->taskLabel()->text(), QStringLiteral("Installing Include Files"));
  EXPECT_EQ(progress->totalBar()->progress(), 3);
  session.shoot(QStringLiteral("progress"));
  progress->finished(archives[3]);

  // A check-list page over a tree with optional components.
  {
    InstallApplication context;
    InstallConfigurationList list;
    context.setConfigurationList(&list);
    auto *base = new InstallConfigurationItem(&list, QStringLiteral("Base"), QString(), 0, true, -1);
    new InstallConfigurationItem(base, QStringLiteral("Board Support Packages"),
                                 QStringLiteral("Support files for evaluation boards"), 3, true, -1);
    new InstallConfigurationItem(base, QStringLiteral("Example Projects"),
                                 QStringLiteral("Projects to start from"), 4, true, -1);
    InstallOptionalDialog optional(&context);
    // The base item has level 0 and is not offered; only the two items below it are. Of these the
    // one with level 4 is ticked from the start.
    ASSERT_EQ(optional.count(), 2);
    EXPECT_EQ(optional.list()->topLevelItem(0)->text(0), QStringLiteral("Install Board Support Packages"));
    EXPECT_EQ(optional.list()->topLevelItem(1)->checkState(0), Qt::Checked) << "a level-4 item is selected at once";
    optional.list()->setCurrentItem(optional.list()->topLevelItem(0));
    EXPECT_EQ(optional.descriptionLabel()->text(),
              QStringLiteral("<b>Description:</b> Support files for evaluation boards."));
    optional.resize(468, 240);
    optional.grab().save(screens() + QStringLiteral("/installer-optional-components.png"));
  }

  // The question box and the locate dialog.
  {
    // The buttons are given as a combination of flags, followed by the default one. Each button's
    // object name is "button" and the value of its flag, so button1 is Yes and button32 is No to
    // All, as the results below confirm.
    InstallCheckMessageBox box(QStringLiteral("Older version of tolm.xml already exists"),
                               QStringLiteral("Do you want to overwrite \"/opt/morvalen/bin/tolm.xml\" with newer file?"),
                               CheckYes | CheckYesToAll | CheckNo | CheckNoToAll | CheckCancel, CheckYes, nullptr);
    box.show();
    auto *yes = box.findChild<QPushButton *>(QStringLiteral("button1"));
    ASSERT_NE(yes, nullptr);
    EXPECT_TRUE(yes->isDefault());
    EXPECT_GE(box.width(), 600);
    box.grab().save(screens() + QStringLiteral("/installer-question.png"));
    QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("button32")), Qt::LeftButton);
    EXPECT_EQ(box.result(), int(CheckNoToAll));
  }
  {
    setInstallMacroText(QStringLiteral("SrcDir"), top + QStringLiteral("/media"));
    // A path that starts with the source folder makes the dialog ask for that folder and not for
    // the single file. The field shows the macro's value, and a change to it goes back into the
    // macro at once, before the dialog is closed.
    InstallFindFileDialog find(nullptr, QStringLiteral("$(SrcDir)/Setup.missing"));
    EXPECT_EQ(find.kind(), InstallFindFileDialog::InstallationFolder);
    EXPECT_EQ(find.lineEdit()->text(), top + QStringLiteral("/media"));
    find.lineEdit()->setText(top + QStringLiteral("/elsewhere"));
    EXPECT_EQ(installMacroText(QStringLiteral("SrcDir")), top + QStringLiteral("/elsewhere"));
    find.show();
    find.grab().save(screens() + QStringLiteral("/installer-locate-folder.png"));
  }
}

// Run as root, the installer trusts only settings and records no other
// user could have written: a settings file others may write names no
// installation, so nothing is upgraded or removed from where it points.
TEST_F(InstallerWindowsTest, RootIgnoresSettingsOthersCouldWrite)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  ASSERT_EQ(install(dataFile(makePayload(1))), 0);
  QString file;
  {
    QSettings settings;
    // The file's name is needed to change its permissions. The sync makes sure that it has been
    // written, and the object is closed before the next session reads the settings.
    settings.sync();
    file = settings.fileName();
  }
  ASSERT_TRUE(QFileInfo::exists(file)) << file;
  {
    // The session is only built: finding the installation and choosing the mode happen in the
    // constructor. This first one proves that the settings do lead to an upgrade, so the change
    // seen below comes from the permissions alone.
    Session session(dataFile(makePayload(1)));
    EXPECT_EQ(session.installer.mode(), InstallApplication::Upgrade);
  }
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0666), 0);
  {
    Session session(dataFile(makePayload(1)));
    // With the file ignored the start is that of a first installation, and the recorded
    // destination reads as empty.
    EXPECT_EQ(session.installer.mode(), InstallApplication::Typical) << "a world-writable settings file was trusted";
    EXPECT_EQ(session.list.installerSettings()->readSettingValue(QStringLiteral("DestDir"), QString()), QString());
  }
  // All tests of the process use this one settings file, so it gets back a mode under which it is
  // read again.
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);
}

// As root the complete page leaves its finishing commands in
// ".extract_commands.txt" of the source folder, and offers them only when
// that file is there.
TEST_F(InstallerWindowsTest, RootLeavesFinishCommandsInTheExtractFile)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  InstallApplication context;
  // The source folder is the one the installer was started from, here top/media, as SetUp()
  // defined it.
  const QString commands = top + QStringLiteral("/media/.extract_commands.txt");
  {
    InstallFinishedDialog page(&context, QStringLiteral("Launch $(Product)"), QStringLiteral("$(DestDir)/bin/sarnel"),
                               QStringLiteral("$(DestDir)/html/notes.html"));
    // The file does not exist yet, so the page offers neither box, although a command for each was
    // given.
    EXPECT_EQ(page.launchBox(), nullptr);
    EXPECT_EQ(page.releaseNotesBox(), nullptr);
  }
  // An empty file is enough; it is its presence that counts. The page has to be built after it,
  // since the boxes are made in the constructor.
  writeFile(commands, QByteArray());
  InstallFinishedDialog page(&context, QStringLiteral("Launch $(Product)"), QStringLiteral("$(DestDir)/bin/sarnel"),
                             QStringLiteral("$(DestDir)/html/notes.html"));
  ASSERT_NE(page.launchBox(), nullptr);
  ASSERT_NE(page.releaseNotesBox(), nullptr);
  EXPECT_EQ(page.launchBox()->text(), QStringLiteral("Launch Morvalen for ARM"));
  EXPECT_TRUE(page.launchBox()->isChecked());
  EXPECT_FALSE(page.releaseNotesBox()->isChecked());
  // Starting the program is ticked by default and the notes are not, so one tick makes both
  // commands run.
  page.releaseNotesBox()->setChecked(true);
  page.runFinishActions();
  const QList<QByteArray> lines = readFile(commands).split('\n');
  // Two commands, each ended by a line feed, split into three parts with an empty last one. Any
  // other number means that a command is missing or was written twice.
  ASSERT_EQ(lines.size(), 3) << readFile(commands).toStdString();
  // Each line starts with the folder to work in, followed by the command, with "|" between the
  // parts. The macro $(DestDir) has been replaced by the prefix. The notes come first and are
  // opened through xdg-open as a file address; the program follows and is named directly.
  EXPECT_EQ(lines[0], (prefix + QStringLiteral("/html|xdg-open|file://") + prefix + QStringLiteral("/html/notes.html")).toUtf8());
  EXPECT_EQ(lines[1], (prefix + QStringLiteral("/bin|") + prefix + QStringLiteral("/bin/sarnel")).toUtf8());
  EXPECT_TRUE(lines[2].isEmpty());
  // Nothing is offered after a removal.
  context.setMode(InstallApplication::Remove);
  // The commands file is still there from the step above, so the missing box can only be due to
  // the mode.
  InstallFinishedDialog removal(&context, QStringLiteral("Launch"), QStringLiteral("x"), QStringLiteral("y"));
  EXPECT_EQ(removal.launchBox(), nullptr);
}
