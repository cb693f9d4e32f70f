// The main window's quick search: text typed into the search field of the
// tool bar and Return open a "Search" list among the editors with what the
// open editors, the solution's files, the packages and the help contents
// hold for it, one heading per provider; opening a row opens its place.

#include "Bookmark.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "HelpLinks.h"
#include "HelpSystem.h"
#include "HistoryManager.h"
#include "HistoryWindow.h"
#include "IdeTestSupport.h"
#include "PackageSystem.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmToolButton.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace
{

// One result row: its provider heading, title, location and hits.
using Row = std::tuple<QString, QString, QString, int>;

QDomDocument readXml(const QString &path)
{
  QDomDocument document;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly))
    document.setContent(&file);
  return document;
}

class QuickSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    answerer_ = TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Yes); });
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    setHelpDirectory(QStringLiteral(MORVALEN_INSTALL_TREE "/html"));
    window_ = makeMainWindow(builder_);
    window_->resize(1500, 700);
  }
  void TearDown() override
  {
    delete window_;
    window_ = nullptr;
    TolmMessageBox::setAnswerer(answerer_);
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
    setHelpDirectory(QString());
  }

  // Types the text into the field and presses Return: the new "Search"
  // list, or null when none was opened.
  HistoryListView *search(const QString &text)
  {
    QComboBox *field = window_->searchField();
    EXPECT_NE(field, nullptr);
    if (!field)
      return nullptr;
    const QList<HistoryListView *> before = lists();
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The field's text is selected afterwards, ready for the next search.
    EXPECT_EQ(field->lineEdit()->selectedText(), text);
    for (HistoryListView *list : lists())
      if (!before.contains(list))
        return list;
    return nullptr;
  }
  QList<HistoryListView *> lists() const
  {
    QList<HistoryListView *> found;
    for (HistoryListView *list : window_->findChildren<HistoryListView *>(QStringLiteral("Search")))
      found.append(list);
    return found;
  }
  // The rows the list shows, with the heading each is under.
  static QList<Row> rows(HistoryListView *list)
  {
    QList<Row> result;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem *heading = list->topLevelItem(i);
      EXPECT_NE(heading->type(), int(HistoryListViewItem::ItemType)) << "a result outside a provider's heading";
      for (int j = 0; j < heading->childCount(); ++j) {
        auto *row = static_cast<HistoryListViewItem *>(heading->child(j));
        const Bookmark &b = row->bookmark();
        EXPECT_EQ(row->text(1), b.visits() == 1 ? QStringLiteral("1 hit") : QStringLiteral("%1 hits").arg(b.visits()));
        EXPECT_EQ(b.kind(), int(Bookmark::SearchEntry));
        result.append({heading->text(0), b.title(), b.location(), b.visits()});
      }
    }
    return result;
  }

  // What the solution file lists for the text: every file element whose
  // name holds it counts once, a file in two projects twice.
  QList<Row> expectedProjectFiles(const QString &text, const QStringList &openEditors) const
  {
    QMap<QString, int> hits;
    const QDomNodeList files = readXml(sample_ + "/hello.kqp").elementsByTagName("file");
    for (int i = 0; i < files.count(); ++i) {
      const QString name = files.at(i).toElement().attribute("file_name");
      if (QFileInfo(name).fileName().contains(text, Qt::CaseInsensitive))
        hits[QDir(sample_).absoluteFilePath(name)] += 1;
    }
    QList<Row> rows;
    for (auto it = hits.begin(); it != hits.end(); ++it) {
      const bool open = openEditors.contains(it.key());
      rows.append({open ? "Open Editors" : "Projects", it.key(), it.key(), it.value() + (open ? 1 : 0)});
    }
    return rows;
  }
  // The shipped contents entries with a page whose title holds the text.
  static QList<Row> expectedHelp(const QString &text)
  {
    QList<Row> rows;
    const QDomDocument contents = readXml(QStringLiteral(MORVALEN_TEST_DATA "/../../resources/html/contents.xml"));
    const QDomNodeList topics = contents.elementsByTagName("topic");
    for (int i = 0; i < topics.count(); ++i) {
      const QDomElement topic = topics.at(i).toElement();
      if (topic.attribute("title").contains(text, Qt::CaseInsensitive) && !topic.attribute("link").isEmpty())
        rows.append(Row(QStringLiteral("Contents"), topic.attribute("title"), helpDirectory() + "/" + topic.attribute("link"), 1));
    }
    return rows;
  }

  QTemporaryDir root_;
  QString before_, sample_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  TolmMessageBox::Answerer answerer_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
};

const char kPackages[] =
    "<packages>"
    "<package name=\"STM32F4\" version=\"1.3\" sarnel_versions=\"8\" type=\"cpu\" title=\"ST STM32F4 CPU Support\" "
    "cpu_manufacturer=\"STMicroelectronics\" cpu_family=\"STM32F4\"/>"
    "<package name=\"LPC1768_Board\" version=\"2.0\" sarnel_versions=\"8\" type=\"board\" "
    "title=\"LPC1768 Board Support\" board_manufacturer=\"Embedded Artists\" board_name=\"LPC1768 OEM\"/>"
    "</packages>";

} // namespace

TEST_F(QuickSearch, TheFieldFindsEditorsSolutionFilesPackagesAndHelpByProvider)
{
  // The field is in the Standard tool bar.
  QComboBox *field = window_->searchField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->objectName(), QStringLiteral("SearchTolmLineEdit"));
  EXPECT_TRUE(field->isEditable());
  EXPECT_GE(field->minimumWidth(), 220);
  auto *bar = window_->findChild<TolmToolBar *>(QStringLiteral("StandardToolBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(field->parentWidget(), bar);

  sample_ = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  const QString statsC = QDir(sample_).absoluteFilePath("stats.c");
  ASSERT_NE(window_->openFile(Path(statsC)), nullptr);
  QDomDocument packages;
  ASSERT_TRUE(packages.setContent(QByteArray(kPackages)));
  window_->packageSystem()->loadPackageList(packages, false);
  ASSERT_TRUE(QFile::exists(helpDirectory() + "/contents.bin"));

  // The expected rows come from the solution file, the package list and
  // the shipped contents; within a provider the order is by hits, then
  // title, so the rows are compared as sets per heading.
  struct Case
  {
    const char *text;
    QList<Row> others; // rows of the package list
  };
  const QDomElement stm = packages.documentElement().firstChildElement("package");
  const Case cases[] = {
      {"stat", {}},
      {"MAIN", {}},
      {"flash", {}},
      {"stm32", {{"Packages", stm.attribute("title"), "dynamic://packages/docs/" + stm.attribute("name"), 1}}},
      {"Support", {{"Packages", "ST STM32F4 CPU Support", "dynamic://packages/docs/STM32F4", 1},
                   {"Packages", "LPC1768 Board Support", "dynamic://packages/docs/LPC1768_Board", 1}}},
      {"no such thing anywhere", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    HistoryListView *list = search(QString::fromUtf8(c.text));
    ASSERT_NE(list, nullptr) << "no Search list was opened";
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Search"));
    EXPECT_TRUE(window_->editors().contains(list)) << "the results are not among the editors";
    QList<Row> expected = expectedProjectFiles(QString::fromUtf8(c.text), {statsC});
    expected += expectedHelp(QString::fromUtf8(c.text));
    expected += c.others;
    QList<Row> got = rows(list);
    // Each heading is one provider's, shown once.
    QStringList headings;
    for (const Row &r : got)
      if (headings.isEmpty() || headings.last() != std::get<0>(r))
        headings << std::get<0>(r);
    EXPECT_EQ(headings.size(), QSet<QString>(headings.begin(), headings.end()).size()) << headings.join(", ").toStdString();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
  // A search of nothing opens no list.
  const int open = int(lists().size());
  EXPECT_EQ(search(QString()), nullptr);
  EXPECT_EQ(lists().size(), open);
}

TEST_F(QuickSearch, OpeningAResultOpensItsPlace)
{
  sample_ = root_.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample_}), 0);
  ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));

  // A file of the solution opens in an editor.
  HistoryListView *list = search(QStringLiteral("stats.h"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
  const QString statsH = QDir(sample_).absoluteFilePath("stats.h");
  EXPECT_EQ(window_->findEditor(Path(statsH)), nullptr);
  list->setCurrentItem(list->topLevelItem(0)->child(0));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  QWidget *editor = window_->findEditor(Path(statsH));
  ASSERT_NE(editor, nullptr) << "the chosen file was not opened";
  auto *code = qobject_cast<TolmCodeEdit *>(editor);
  ASSERT_NE(code, nullptr);
  QFile file(statsH);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(code->document()->text(), QString::fromUtf8(file.readAll()));

  // A help entry opens its page in the help browser.
  list = search(QStringLiteral("flash loader"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Contents"));
  ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
  list->setCurrentItem(list->topLevelItem(0)->child(0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(window_->helpBrowserURL(), helpDirectory() + "/flash_loader.htm");

  // A package opens its documentation page in the help browser.
  QDomDocument packages;
  ASSERT_TRUE(packages.setContent(QByteArray(kPackages)));
  window_->packageSystem()->loadPackageList(packages, false);
  list = search(QStringLiteral("lpc1768"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Packages"));
  ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
  list->setCurrentItem(list->topLevelItem(0)->child(0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(window_->helpBrowserURL(), QStringLiteral("dynamic://packages/docs/LPC1768_Board"));

  // The picture of a search with results from several providers.  "s"
  // begins earlier searches of the field; what is searched is what was
  // typed, not an earlier search completed into it.
  list = search(QStringLiteral("s"));
  ASSERT_NE(list, nullptr);
  QApplication::processEvents();
  const QImage picture = window_->grab().toImage();
  EXPECT_TRUE(picture.save(screensDirectory() + "/quick-search.png"));
}
