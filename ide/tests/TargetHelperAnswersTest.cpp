// What a target connected for a project learns from the IDE's helper: its
// byte order and whether it has an FPU, read from the project's
// "arm_endian" and "arm_fpu_type" as the project file gives them.  Little
// is the only little-endian value and None the only value without an FPU;
// an empty value counts as neither.  Where gcc has a flag for the value,
// the object gcc makes with it says the same in readelf's header and build
// attributes.
#include "IdeTestFixture.h"

#include "ProjectSystem.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"
#include "TolmProjectTargetInterfaceHelperFunctions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TargetHelperAnswers : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
    QFile file(sample_ + "/hello.kqp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    solution_ = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(solution_.contains("arm_endian=\"Little\"") && solution_.contains("arm_fpu_type=\"None\""));
  }
  void TearDown() override
  {
    if (window_)
      window_->connectTargetInterface(nullptr, false, nullptr, QString());
    tearDownIde();
  }

  // The solution file with the project's byte order and FPU replaced,
  // opened, and the simulator connected for its project as the Targets
  // window connects it.
  void openWith(const char *endian, const char *fpu)
  {
    window_->connectTargetInterface(nullptr, false, nullptr, QString());
    QString text = solution_;
    text.replace("arm_endian=\"Little\"", QString("arm_endian=\"%1\"").arg(endian));
    text.replace("arm_fpu_type=\"None\"", QString("arm_fpu_type=\"%1\"").arg(fpu));
    QFile file(sample_ + "/hello.kqp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    project_ = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "hello");
    ASSERT_NE(project_, nullptr);
    window_->setActiveProject(project_);
    window_->setBuildConfiguration("Debug");
    ASSERT_EQ(ProjectSystem::instance()->propertyValue(project_, "arm_endian", "Debug"), QString(endian));
    ASSERT_EQ(ProjectSystem::instance()->propertyValue(project_, "arm_fpu_type", "Debug"), QString(fpu));
    simulator_ = window_->findTarget("ARM Simulator");
    ASSERT_NE(simulator_, nullptr);
    window_->connectTargetInterface(simulator_, false, project_, "Debug");
    ASSERT_TRUE(window_->isTargetConnected());
  }

  // What readelf says of an object gcc compiles with the flags.
  static QString compiled(const QStringList &flags, const QStringList &readelf)
  {
    QTemporaryDir dir;
    const QString source = dir.filePath("f.c"), object = dir.filePath("f.o");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
      return QString();
    file.write("float twice(float a) { return a * 2.0f; }\n");
    file.close();
    toolOutput("arm-none-eabi-gcc", QStringList({"-march=armv7-a", "-marm", "-c", source, "-o", object}) + flags);
    return toolOutput("arm-none-eabi-readelf", readelf + QStringList({object}));
  }

  QString solution_;
  TargetInterface *simulator_ = nullptr;
};

} // namespace

TEST_F(TargetHelperAnswers, OnlyLittleIsLittleEndian)
{
  const struct
  {
    const char *endian;
    bool big;
    const char *gccFlag; // the compile's flag for the value, if any
  } cases[] = {{"Little", false, "-mlittle-endian"}, {"Big", true, "-mbig-endian"}, {"", true, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.endian);
    ASSERT_NO_FATAL_FAILURE(openWith(c.endian, "None"));
    TolmProjectTargetInterfaceHelperFunctions *helper = window_->targetHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->isBigEndian(), c.big);
    // The target reads and writes memory in that order.
    auto *memory = dynamic_cast<TargetMemoryInterface *>(simulator_);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->isBigEndian(), c.big);
    if (c.gccFlag) {
      const QString header = compiled({c.gccFlag}, {"-h"});
      ASSERT_TRUE(header.contains("endian")) << header.toStdString();
      EXPECT_EQ(header.contains("big endian"), c.big) << header.toStdString();
    }
  }
}

TEST_F(TargetHelperAnswers, EveryFpuTypeButNoneHasAnFpu)
{
  const struct
  {
    const char *fpu;
    bool hasFpu;
    const char *gccFlag; // the hard-float compile's flag for the type
  } cases[] = {
    {"VFP", true, "-mfpu=vfp"},
    {"VFP9", true, "-mfpu=vfp"},
    {"VFPv3-D32", true, "-mfpu=vfpv3"},
    {"VFPv3-D16", true, "-mfpu=vfpv3-d16"},
    {"VFPv4-D32", true, "-mfpu=vfpv4"},
    {"VFPv4-D16", true, "-mfpu=vfpv4-d16"},
    {"FPv4-SP-D16", true, "-mfpu=fpv4-sp-d16"},
    {"FPv5-SP-D16", true, "-mfpu=fpv5-sp-d16"},
    {"FPv5-D16", true, "-mfpu=fpv5-d16"},
    {"None", false, nullptr},
    {"", true, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fpu);
    ASSERT_NO_FATAL_FAILURE(openWith("Little", c.fpu));
    TolmProjectTargetInterfaceHelperFunctions *helper = window_->targetHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->hasFPU(), c.hasFpu);
    // None compiles with soft floating point: no FPU in the attributes.
    if (c.gccFlag || QString(c.fpu) == "None") {
      const QStringList flags =
        c.gccFlag ? QStringList({"-mfloat-abi=hard", c.gccFlag}) : QStringList({"-mfloat-abi=soft"});
      const QString attributes = compiled(flags, {"-A"});
      ASSERT_TRUE(attributes.contains("Tag_CPU_arch")) << attributes.toStdString();
      EXPECT_EQ(attributes.contains("Tag_FP_arch"), c.hasFpu) << attributes.toStdString();
    }
  }
}
