// A user tool run over a project from the main window: the files it visits
// (the project's files that it matches and that are built) and the
// question before a run over 20 or more of them; and the references
// window's filter with the badge that counts what it kept.
#include "Bookmark.h"
#include "BuildLog.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ReferencesWindow.h"
#include "SearchBox.h"
#include "SourceNavigatorModel.h"
#include "SystemMacros.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
}

// What a program writes to its standard output.
QString reference(const QStringList &command)
{
  QProcess process;
  process.start(command.first(), command.mid(1));
  EXPECT_TRUE(process.waitForFinished(60000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

const char kTools[] = "<tools>\n"
                      "  <item name=\"Tool.CountLines\" wait=\"YES\">\n"
                      "    <menu>&amp;Count Lines</menu>\n"
                      "    <text>Count Lines</text>\n"
                      "    <match>*.c</match>\n"
                      "    <message>Counting lines</message>\n"
                      "    <commands>wc -l $(InputPath)</commands>\n"
                      "  </item>\n"
                      "</tools>\n";

class ToolRuns : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    const QString tools = SystemMacros::instance()->expandMacros({}, "$(TolmUserDir)/tools.xml");
    ASSERT_FALSE(tools.startsWith("$(")) << tools.toStdString();
    writeFile(tools, kTools);
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.windowTitle() + "|" + box.text();
      return answers_.isEmpty() ? 0 : answers_.takeFirst();
    });
  }
  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }

  // A solution of one project with the given C files (each "excluded"
  // one left out of the build) and a text file, opened in the window.
  ProjectElement *openProject(const QString &directory, int built, int excluded)
  {
    QByteArray files;
    for (int i = 0; i < built + excluded; ++i) {
      const QString name = QStringLiteral("file%1.c").arg(i, 2, 10, QLatin1Char('0'));
      writeFile(directory + "/" + name, QByteArray("int f(void)\n{\n  return ") + QByteArray::number(i) + ";\n}\n");
      files += "      <file file_name=\"" + name.toUtf8() + "\"" +
               (i >= built ? QByteArray(">\n        <configuration Name=\"Common\" build_exclude_from_build=\"Yes\" />\n"
                                        "      </file>\n")
                           : QByteArray(" />\n"));
    }
    writeFile(directory + "/notes.txt", "not a source\n");
    writeFile(directory + "/many.kqp", "<!DOCTYPE Sarnel_Project_File>\n"
                                       "<solution Name=\"many\" target=\"8\" version=\"2\">\n"
                                       "  <project Name=\"many\">\n"
                                       "    <configuration Name=\"Common\" project_type=\"Executable\" />\n"
                                       "    <folder Name=\"Source Files\">\n" +
                                         files +
                                         "      <file file_name=\"notes.txt\" />\n"
                                         "    </folder>\n"
                                         "  </project>\n"
                                         "  <configuration Name=\"Debug\" />\n"
                                         "</solution>\n");
    if (!window_->openSolution(directory + "/many.kqp"))
      return nullptr;
    ProjectSystem *ps = ProjectSystem::instance();
    return ps && ps->solution() ? ProjectSystem::findProject(ps->solution(), "many") : nullptr;
  }

  QTemporaryDir root_, work_;
  QString before_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  QList<int> answers_;
  QStringList boxes_;
};

} // namespace

// 19 files run at once; 20 ask first, and Cancel (the default) runs
// nothing; files left out of the build and files the tool does not match
// are neither run on nor counted.
TEST_F(ToolRuns, ARunOverTwentyFilesOrMoreIsConfirmedFirst)
{
  const struct
  {
    int built, excluded;
    int answer; // 0: no question expected
    bool runs;
  } cases[] = {
    {19, 0, 0, true},
    {20, 0, TolmDialog::Cancel, false},
    {20, 0, TolmDialog::Ok, true},
    {19, 3, 0, true},
  };
  int round = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.built) + " built, " + std::to_string(c.excluded) + " excluded");
    const QString directory = work_.filePath(QStringLiteral("round %1").arg(++round));
    ProjectElement *project = openProject(directory, c.built, c.excluded);
    ASSERT_NE(project, nullptr);
    ExternalTool *count = window_->userTools().value(0);
    ASSERT_NE(count, nullptr);
    boxes_.clear();
    answers_.clear();
    if (c.answer)
      answers_ << c.answer;
    const int before = count->processed();
    window_->setContextElement(project);
    count->trigger();
    if (c.answer) {
      ASSERT_EQ(boxes_.size(), 1);
      EXPECT_EQ(boxes_[0], QStringLiteral("Tool|This action will run on at least %1 items.  Proceed?").arg(c.built));
    } else {
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
    }
    EXPECT_TRUE(answers_.isEmpty());
    EXPECT_EQ(count->processed(), c.runs ? c.built : before);
    // wc's own line for every built file of a run, and none for the others.
    if (!count->log()) {
      EXPECT_FALSE(c.runs);
      continue;
    }
    QStringList lines;
    for (int i = 0; i < count->log()->textLog()->lineCount(); ++i)
      lines << count->log()->textLog()->line(i);
    for (int i = 0; i < c.built + c.excluded; ++i) {
      const QString path =
        QFileInfo(directory + QStringLiteral("/file%1.c").arg(i, 2, 10, QLatin1Char('0'))).absoluteFilePath();
      const QString expected = reference({"wc", "-l", path}).trimmed();
      EXPECT_EQ(lines.contains(expected), c.runs && i < c.built) << expected.toStdString();
    }
  }
}

// The references window of the main window narrows its rows to those
// holding the filter text: the badge counts the rows kept (the lines grep
// finds holding both the symbol and the filter), "No match" when none is
// left, and nothing once the filter is cleared.
TEST_F(ToolRuns, TheReferencesFilterCountsTheRowsItKeepsInItsBadge)
{
  const QString directory = work_.filePath("refs");
  writeFile(directory + "/a.c", "int total;\nvoid add(int x)\n{\n  total += x;\n}\nint twice(void) { return total * 2; }\n");
  writeFile(directory + "/b.c", "extern int total;\nvoid clear(void)\n{\n  total = 0;\n}\n");
  auto *references = window_->findChild<ReferencesWindow *>();
  ASSERT_NE(references, nullptr);
  // The places of "total", as grep finds them.
  std::vector<SourceNavigatorModel::Location> places;
  QStringList lines;
  for (const QString &row :
       reference({"grep", "-n", "-w", "-H", "total", directory + "/a.c", directory + "/b.c"}).split('\n')) {
    if (row.isEmpty())
      continue;
    SourceNavigatorModel::Location place;
    place.file = row.section(':', 0, 0);
    place.line = row.section(':', 1, 1).toInt() - 1;
    const QString text = row.section(':', 2);
    place.column = int(text.indexOf("total"));
    places.push_back(place);
    lines << text.trimmed();
  }
  ASSERT_EQ(places.size(), 5u);
  references->showReferences("total", places);
  references->show();
  QLineEdit *filter = references->searchBox()->lineEdit();
  ASSERT_NE(filter, nullptr);
  TolmListView *list = references->listView();
  auto shownFiles = [list] {
    int n = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (!list->topLevelItem(i)->isHidden() && list->topLevelItem(i)->childCount() > 0)
        ++n;
    return n;
  };
  const struct
  {
    const char *text;
    int files; // the file groups left shown
  } cases[] = {
    {"+=", 1},
    {"  TOTAL ", 2},
    {"return", 1},
    {"nowhere", 0},
    {"", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Delete);
    QTest::keyClicks(filter, c.text);
    const QString wanted = QString(c.text).trimmed().toLower();
    int kept = 0;
    for (const QString &line : lines)
      kept += line.toLower().contains(wanted) ? 1 : 0;
    const QString badge = wanted.isEmpty() ? QString()
                          : kept > 0       ? QStringLiteral("%1 submatches").arg(kept)
                                           : QStringLiteral("No match");
    EXPECT_EQ(references->searchBox()->lineEdit()->badgeText(), badge);
    EXPECT_EQ(shownFiles(), c.files);
  }
}
