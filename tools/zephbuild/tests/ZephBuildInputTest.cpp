#include "ProgramTestSupport.h"
#include "ZephBuildTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// zephbuild run from the installation on inputs a user did not mean: file
// names longer than any path the system can open, and option files that are
// not files.

using namespace programtest;

namespace {

const QString install = QStringLiteral(MORVALEN_INSTALL_TREE);
const QString zephbuild = install + "/bin/zephbuild";
const QString sample = install + "/samples/hello";

class ZephBuildInputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path() + "/hello";
    user = tmp.path() + "/user";
    QDir().mkpath(dir);
    for (const QString &name : QDir(sample).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(sample + "/" + name, dir + "/" + name)) << name.toStdString();
  }

  ToolRun zb(QStringList arguments)
  {
    arguments.prepend(user);
    arguments.prepend("-rootuserdir");
    return run(zephbuild, arguments, dir, 300000);
  }

  QTemporaryDir tmp;
  QString dir, user;
};

std::string text(const ToolRun &r)
{
  const auto cut = [](const QByteArray &b) { return b.size() > 4000 ? b.left(2000) + "\n...\n" + b.right(2000) : b; };
  return (cut(r.out) + "\n--- stderr ---\n" + cut(r.err)).toStdString();
}

// What the cross GCC driver says of compiling that source.
QString driverMessage(const QString &source)
{
  ToolRun gcc = run(QStringLiteral("arm-none-eabi-gcc"), {"-c", source, "-o", "/dev/null"});
  EXPECT_NE(gcc.status, 0) << "the driver compiled " << source.left(200).toStdString();
  for (const QString &line : QString::fromUtf8(gcc.err).split('\n'))
    if (line.contains("fatal error:"))
      return line;
  ADD_FAILURE() << "no fatal error from the driver: " << gcc.err.left(2000).toStdString();
  return QString();
}

} // namespace

// A source named by a text of more than 32,767 characters keeps its file type
// (it is compiled, not silently left out) and the build fails naming it, with
// the compiler's own message, as the driver gives it for the same file.
TEST_F(ZephBuildInputTest, LongSourceNamesAreBuiltAndTheirFailureNamed)
{
  struct Case
  {
    QString name;
    const char *shown; // the name in the "Compiling" line
  } cases[] = {
      {QString("d/").repeated(16384) + "x.c", "x.c"},           // 32,771 characters, nested directories
      {QString("sub/").repeated(10000) + "deep.main.c", "deep.main.c"},
      {QString("n").repeated(40000) + ".c", nullptr},          // one long name
  };
  for (const Case &c : cases) {
    QByteArray project = readFile(dir + "/hello.kqp");
    ASSERT_TRUE(project.contains("<file file_name=\"stats.c\" />"));
    project.replace("<file file_name=\"stats.c\" />",
                    "<file file_name=\"stats.c\" />\n      <file file_name=\"" + c.name.toUtf8() + "\" />");
    ASSERT_TRUE(writeFile(dir + "/long.kqp", project));
    const QString label = QString::number(c.name.size()) + " characters";
    const ToolRun r = zb({"-config", "Debug", "-project", "hello", "long.kqp"});
    EXPECT_EQ(r.status, 1) << label.toStdString() << "\n" << text(r);
    const QString shown = c.shown ? QString::fromLatin1(c.shown) : c.name;
    EXPECT_TRUE(groups(r.out).contains("Compiling '" + shown + "'")) << label.toStdString() << "\n" << text(r);
    const QString message = driverMessage(dir + "/" + c.name);
    EXPECT_TRUE(message.endsWith(c.name + ": File name too long")) << message.right(200).toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(message)) << label.toStdString() << "\n" << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug/hello.elf")) << label.toStdString();
    QDir(dir + "/hello Debug").removeRecursively();
  }
}

// A directory named as an option file reads as nothing: it is an error that
// names it, and nothing is built, as the GCC driver refuses "@dir".
TEST_F(ZephBuildInputTest, DirectoryAsOptionFileIsAnError)
{
  ASSERT_TRUE(QDir().mkpath(dir + "/opts"));
  const QStringList lines[] = {
      {"@opts"},
      {"-config", "Debug", "@opts", "hello.kqp"},
      {"@" + dir + "/opts/", "-config", "Debug", "hello.kqp"},
  };
  for (const QStringList &arguments : lines) {
    const ToolRun r = zb(arguments);
    const QString word = arguments.filter(QRegularExpression("^@")).first();
    EXPECT_EQ(r.status, 1) << text(r);
    EXPECT_EQ(QString::fromUtf8(r.err),
              zephbuild + ": error: can't open indirect file " + word.mid(1) + ": Is a directory\n")
        << text(r);
    EXPECT_FALSE(QFileInfo::exists(dir + "/hello Debug")) << text(r);
  }
  // The driver refuses it too.
  const ToolRun gcc = run(QStringLiteral("arm-none-eabi-gcc"), {"@opts"}, dir);
  EXPECT_EQ(gcc.status, 1);
  EXPECT_TRUE(gcc.err.contains("@-file refers to a directory")) << gcc.err.toStdString();
}
