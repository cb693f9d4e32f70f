// The installed sarnel under its own X server walks a new user's first road
// by keys and mouse: no solution at start, File > New Project with the
// Cortex-M program template, main.c typed over with a program whose error
// the compiler reports, the error located from the build log and mended,
// a clean build, debugging on the simulator (Go, step into, a breakpoint
// set by F9, Locals, a typed watch, step over), stop, Close Solution and
// Exit.  The error line is the one arm-none-eabi-gcc reports, every stop
// is the place arm-none-eabi-addr2line gives for its pc, and the values
// shown are those of the C program.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool haveX()
{
  return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty() &&
         !QStandardPaths::findExecutable("import").isEmpty();
}

QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAll());
}

// addr2line's function and "file:line" of an address.
QStringList addr2line(const QString &elf, const QString &pc)
{
  const QStringList lines = run("arm-none-eabi-addr2line", {"-f", "-e", elf, pc}).trimmed().split('\n');
  // "file:line", perhaps followed by " (discriminator n)"; the file's
  // directory may hold blanks.
  QString place = lines.value(1);
  place.remove(QRegularExpression(" \\(discriminator \\d+\\)$"));
  return {lines.value(0), QFileInfo(place.section(':', 0, -2)).fileName() + ":" + place.section(':', -1)};
}

QString xpath(const QString &file, const QString &path)
{
  return run("xmllint", {"--xpath", path, file}).trimmed();
}

// The program the script types, with its error (an undeclared name) and
// with its mend; line 3 is twice's first statement.
const QByteArray broken = "int twice(int x)\n{\nint y = x * factor;\nreturn y;\n}\nint main(void)\n{\n"
                          "int r = twice(21);\nreturn r - 42;\n}";
const QByteArray mended = "int twice(int x)\n{\nint y = x * 2;\nreturn y;\n}\nint main(void)\n{\n"
                          "int r = twice(21);\nreturn r - 42;\n}";

// A font configuration of its own in the directory: its default
// proportional ("sans-serif", "Sans", "Sans Serif") is DejaVu Serif, and
// "monospace" with every fixed-pitch family the editor asks for by name is
// the proportional DejaVu Sans, so that every text of the window has other
// widths than under the machine's configuration.  Returns the file.
QString otherFontsConfiguration(const QTemporaryDir &dir)
{
  struct Alias {
    const char *family, *becomes;
  } const aliases[] = {{"monospace", "DejaVu Sans"},   {"Consolas", "DejaVu Sans"}, {"Courier New", "DejaVu Sans"},
                       {"Courier", "DejaVu Sans"},     {"sans-serif", "DejaVu Serif"}, {"Sans", "DejaVu Serif"},
                       {"Sans Serif", "DejaVu Serif"}};
  QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  // Before the system's rules: a request that starts with the family gets
  // the other one first; a request for any other family keeps it.
  for (const Alias &a : aliases)
    text += QStringLiteral("<match target=\"pattern\"><test qual=\"first\" name=\"family\"><string>%1</string></test>"
                           "<edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>%2</string></edit></match>\n")
              .arg(a.family, a.becomes)
              .toUtf8();
  text += "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<cachedir>" + dir.filePath("cache").toUtf8() +
          "</cachedir>\n</fontconfig>\n";
  const QString file = dir.filePath("fonts.conf");
  QFile f(file);
  if (f.open(QIODevice::WriteOnly))
    f.write(text);
  return file;
}

// The road, with the environment given besides the test's own; pictures
// named by the prefix.
void walkNewProjectRoad(const QStringList &environment, const QString &prefix)
{
  testApplication();
  ASSERT_TRUE(haveX()) << "xvfb-run, xdotool and import are needed";
  QTemporaryDir home, work;
  // A directory with a blank in its name, as a user's often has.
  const QString where = work.filePath("new projects");
  ASSERT_TRUE(QDir().mkpath(where));
  const QString stops = work.filePath("stops.txt");
  const QString pictures = screensDirectory() + "/" + prefix;
  const int display = 200 + (QCoreApplication::applicationPid() + 611) % 700;
  const ProcessResult r =
    runProgram("xvfb-run",
               {"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                MORVALEN_TEST_DATA "/sarnel-new-project-under-x.sh", installedProgram("sarnel"), where, stops, pictures},
               home.path(), QStringList{"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"} + environment,
               280000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  EXPECT_EQ(r.status, 0) << r.output.toStdString();
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output.toStdString();

  // The wizard made the solution and copied the template's files.
  const QString project = where + "/blinky";
  const QString solution = project + "/blinky.kqp";
  ASSERT_TRUE(QFileInfo::exists(solution)) << r.output.toStdString();
  EXPECT_EQ(xpath(solution, "string(/solution/project[1]/@Name)"), "blinky");
  for (const char *file : {"main.c", "startup.c", "cortex_m3.ld"})
    EXPECT_TRUE(QFileInfo::exists(project + "/" + file)) << file;

  // The compiler's own line for the error: the script types the mend over
  // the line the double-clicked error row went to, so the saved file is the
  // mended program only when that was the compiler's line.
  {
    QTemporaryDir check;
    QFile f(check.filePath("main.c"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    const QString gcc = run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-fsyntax-only", f.fileName()});
    const auto m = QRegularExpression("main\\.c:(\\d+):\\d+: error: 'factor' undeclared").match(gcc);
    ASSERT_TRUE(m.hasMatch()) << gcc.toStdString();
    const QList<QByteArray> lines = mended.split('\n');
    EXPECT_EQ(lines.value(m.captured(1).toInt() - 1), "int y = x * 2;");
  }
  QFile source(project + "/main.c");
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(source.readAll(), mended);
  // The failed build made no executable, the second one did.
  EXPECT_TRUE(r.output.contains("first build: 0 executable")) << r.output.toStdString();
  EXPECT_TRUE(r.output.contains("second build: 1 executable")) << r.output.toStdString();
  const QString elf = run("find", {project, "-name", "blinky.elf"}).trimmed().section('\n', 0, 0);
  ASSERT_TRUE(QFileInfo::exists(elf)) << r.output.toStdString();

  // Every stop is where addr2line puts its pc: Go stops in main, step into
  // enters twice, the breakpoint set on the next line stops there, step
  // over goes to its end and then back to main's return.
  QFile log(stops);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << r.output.toStdString();
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  const QRegularExpression stop("^stop pc=(0x[0-9a-f]+) file=(.*) line=(\\d+)$");
  QStringList shown;
  QList<QStringList> reference;
  QList<QStringList> windows;
  for (const QString &line : lines) {
    const auto m = stop.match(line);
    if (m.hasMatch()) {
      const QStringList answer = addr2line(elf, m.captured(1));
      reference << answer;
      shown << QFileInfo(m.captured(2)).fileName() + ":" + m.captured(3);
      windows << QStringList();
    } else if (!windows.isEmpty()) {
      windows.last() << line;
    }
  }
  ASSERT_EQ(shown.size(), 5) << lines.join('\n').toStdString();
  for (int i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], reference[i].value(1)) << i;
  const QStringList functions = {"main", "twice", "twice", "twice", "main"};
  for (int i = 0; i < shown.size(); ++i)
    EXPECT_EQ(reference[i].value(0), functions[i]) << i;
  // Step into stops on twice's first statement; F9 on the next line puts
  // the breakpoint where the third stop is.
  EXPECT_EQ(shown[1], "main.c:3");
  EXPECT_EQ(shown[2], "main.c:4");
  // Locals at twice's end: x = 21, y = 2 * 21, in the default hexadecimal.
  EXPECT_TRUE(windows[3].contains("Locals: x\t0x00000015")) << windows[3].join('\n').toStdString();
  EXPECT_TRUE(windows[3].contains("Locals: y\t0x0000002a")) << windows[3].join('\n').toStdString();
  // The watch typed into Watch 1, back in main: r = twice(21) = 42.
  EXPECT_TRUE(windows[4].contains("Watch 1: r\t0x0000002a")) << windows[4].join('\n').toStdString();

  // Closing the solution wrote its session: the breakpoint on line 4, the
  // watch and main.c open.
  const QString session = project + "/blinky.kqs";
  ASSERT_TRUE(QFileInfo::exists(session)) << r.output.toStdString();
  EXPECT_EQ(xpath(session, "string(//BreakpointListItem[1]/@line)"), "4");
  EXPECT_EQ(xpath(session, "string(//Watch1/Watches/Watchpoint[1]/@expression)"), "r");
  EXPECT_EQ(xpath(session, "string(//Files/SessionOpenFile[1]/@path)"), "main.c");
  for (const char *picture : {"-02-template.png", "-06-failed.png", "-10-watch.png", "-11-closed.png"})
    EXPECT_GT(QFileInfo(pictures + picture).size(), 10000) << picture;
}

TEST(SarnelNewProjectUnderX, NewProjectBuildMendDebugAndCloseByKeysAndMouse)
{
  walkNewProjectRoad({}, "sarnel-new-project");
}

// The same road where every text has other widths and heights: other
// default families, the editor's named fixed-pitch families made
// proportional, and 120 dots per inch (Qt then draws the whole window a
// quarter larger, texts and frames alike).  The road finds what it
// clicks by the window's layout and the buttons' frames, so it walks the
// same and every check of the road holds.
TEST(SarnelNewProjectUnderX, TheSameRoadWithOtherFontsAndLargerText)
{
  QTemporaryDir fonts;
  ASSERT_TRUE(fonts.isValid());
  const QString configuration = otherFontsConfiguration(fonts);
  // The configuration does what it says (fontconfig's own answer).
  QProcess fc;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FONTCONFIG_FILE", configuration);
  fc.setProcessEnvironment(env);
  fc.start("fc-match", {"-f", "%{family[0]}|", "sans-serif"});
  ASSERT_TRUE(fc.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(fc.readAllStandardOutput()), "DejaVu Serif|");
  fc.start("fc-match", {"-f", "%{family[0]}|", "monospace"});
  ASSERT_TRUE(fc.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(fc.readAllStandardOutput()), "DejaVu Sans|");
  walkNewProjectRoad({"FONTCONFIG_FILE=" + configuration, "QT_FONT_DPI=120"}, "sarnel-new-project-other-fonts");
}

} // namespace
