// The IDE asks the user before it loads a generic debug library from
// outside the installation and the user's own directories: "Yes" loads it,
// "No" leaves the target without one; a library in the user's directory is
// loaded without a question; closing the main window stops the asking.
#include "ARMGenericTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "SystemMacros.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Loads a real test library through ARMGenericTargetInterface from several directories and checks
// when the user is asked and what the answer does. The fixture makes one temporary directory the
// user's own and keeps a second one outside it, opens a main window, and installs an answerer that
// logs each question and returns answer_. A test sets answer_, calls loads() with a copied
// library, and then reads questions_.
std::unique_ptr<TargetInterfaceHelperFunctions> makeRecordingTargetHelper();

namespace {

// Fixed replies about the core, so that a target interface can be constructed with no hardware
// behind it.
class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 6; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

class GenericLibraryApproval : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    if (!SystemMacros::instance())
      macros_ = std::make_unique<SystemMacros>();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(user_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = new TolmWindow(&builder_, QString());
    // answer_ is read when a box appears, not when the answerer is installed, so a test can change
    // it between two loads.
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      questions_ << box.windowTitle() + ": " + box.text();
      // Works once per request: the name is cleared after the grab, so in a loop over several
      // answers only the first box is saved.
      if (!picture_.isEmpty()) {
        box.adjustSize();
        box.grab().save(screensDirectory() + "/" + picture_);
        picture_.clear();
      }
      return answer_;
    });
  }
  void TearDown() override
  {
    // Cleared first, since the lambda captures the fixture. The window may already be null here,
    // which delete accepts.
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  // The test library copied into a directory; its canonical path.
  static QString copyLibrary(const QString &directory)
  {
    const QString path = directory + QStringLiteral("/generic_test.so");
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), path));
    // Canonical because the temporary directory may be reached through a link, and the tests look
    // for this exact path in the question.
    return QFileInfo(path).canonicalFilePath();
  }
  // Whether the target loaded the library named by DLLFileName.
  bool loads(const QString &path)
  {
    // A new target for each call, so no library loaded earlier can make the result true.
    ARMGenericTargetInterface t(helper_.get(), &arm_);
    t.setDLLFileName(path);
    return t.libraryIsLoaded() && t.implementation() == QLatin1String("generic test library");
  }

  QTemporaryDir user_, elsewhere_;
  QString before_;
  std::unique_ptr<SystemMacros> macros_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  std::unique_ptr<TargetInterfaceHelperFunctions> helper_ = makeRecordingTargetHelper();
  CoreHelpers arm_;
  QStringList questions_;
  int answer_ = TolmDialog::No;
  QString picture_;
};

} // namespace

TEST_F(GenericLibraryApproval, TheUserIsAskedAndTheAnswerDecides)
{
  const QString outside = copyLibrary(elsewhere_.path());
  // The 0 is neither Yes nor No and must count as a refusal: only an explicit Yes loads.
  struct Case
  {
    int answer;
    bool loaded;
  } cases[] = {{TolmDialog::Yes, true}, {TolmDialog::No, false}, {0, false}};
  picture_ = QStringLiteral("generic-debug-library-question.png");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    questions_.clear();
    answer_ = c.answer;
    EXPECT_EQ(loads(outside), c.loaded);
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_TRUE(questions_[0].startsWith(QStringLiteral("Generic Debug Library: "))) << questions_[0].toStdString();
    EXPECT_TRUE(questions_[0].contains(outside.toHtmlEscaped())) << "the question names the file";
  }
  // The user's own directory needs no question.
  questions_.clear();
  // With No as the answer, the load can succeed only if the question was never put.
  answer_ = TolmDialog::No;
  EXPECT_TRUE(loads(copyLibrary(user_.path())));
  EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(GenericLibraryApproval, AFileNameWithMarkupIsShownAsText)
{
  QTemporaryDir odd;
  // The slash in the closing tag splits the name, so mkpath makes two levels: "<b>lib & co<" and,
  // inside it, "b>". The joined path still reads as markup.
  const QString directory = odd.path() + QStringLiteral("/<b>lib & co</b>");
  ASSERT_TRUE(QDir().mkpath(directory));
  const QString outside = copyLibrary(directory);
  answer_ = TolmDialog::No;
  EXPECT_FALSE(loads(outside));
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_TRUE(questions_[0].contains(QStringLiteral("&lt;b&gt;lib &amp; co&lt;/b&gt;"))) << questions_[0].toStdString();
}

TEST_F(GenericLibraryApproval, AfterTheMainWindowIsGoneNothingIsAskedAndNothingLoaded)
{
  const QString outside = copyLibrary(elsewhere_.path());
  delete window_;
  window_ = nullptr;
  // Yes is set on purpose: a box that still appeared would let the library load, and both checks
  // would fail.
  answer_ = TolmDialog::Yes;
  EXPECT_FALSE(loads(outside));
  EXPECT_TRUE(questions_.isEmpty());
}
