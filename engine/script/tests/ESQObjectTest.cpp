// The bridge from scripts to the Qt properties of an object.
#include "ScriptTestSupport.h"

#include "ESQObject.h"
#include "HException.h"

#include <QDate>
#include <QStringList>

namespace {

// A Qt object with one property of each converted kind.
class Probe : public ESQObject
{
  Q_OBJECT
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(int offset MEMBER offset)
  Q_PROPERTY(uint mask MEMBER mask)
  Q_PROPERTY(QStringList paths MEMBER paths)
  Q_PROPERTY(Mode mode MEMBER mode)
  Q_PROPERTY(double ratio MEMBER ratio)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QDate day MEMBER day)

public:
  enum Mode
  {
    Idle = 0,
    Running = 5,
    Halted = 9
  };
  Q_ENUM(Mode)

  bool enabled = false;
  int offset = -3;
  uint mask = 0xFFFFFFF0u;
  QStringList paths{QStringLiteral("/a"), QStringLiteral("/b c")};
  Mode mode = Running;
  double ratio = 0.25;
  QString label = QStringLiteral("Grüße");
  QDate day = QDate(2026, 12, 26);
};

class QObjectBridge : public ScriptFixture
{
protected:
  void SetUp() override
  {
    ScriptFixture::SetUp();
    probe.initialise(context.get());
  }

  // The HException text a script call raises, or the completion text.
  QString attempt(const QString &source)
  {
    try {
      return run(source);
    } catch (const HException &e) {
      return QStringLiteral("HException: ") + QString::fromStdString(e.message);
    }
  }

  Probe probe;
};

TEST_F(QObjectBridge, GetPropertyConvertsByType)
{
  EXPECT_STREQ(probe.className, "QObject");
  const ProgramCase cases[] = {
    {"QObject.GetProperty('enabled')", "false"},
    {"typeof QObject.GetProperty('enabled')", "boolean"},
    {"QObject.GetProperty('offset') + 1", "-2"},
    {"QObject.GetProperty('mask')", "4294967280"},
    {"QObject.GetProperty('paths')", "/a\n/b c"},
    {"QObject.GetProperty('mode')", "Running"},
    {"QObject.GetProperty('ratio')", "0.25"},
    {"QObject.GetProperty('label')", "Grüße"},
    {"QObject.GetProperty('day')", "2026-12-26"},
    {"QObject.GetProperty('objectName')", ""},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST_F(QObjectBridge, SetPropertyConvertsByTheCurrentType)
{
  const ProgramCase cases[] = {
    {"QObject.SetProperty('enabled', 'true')", "enabled"},
    {"QObject.GetProperty('enabled')", "true"},
    {"QObject.SetProperty('enabled', 1); QObject.GetProperty('enabled')", "false"},
    {"QObject.SetProperty('enabled', true); QObject.GetProperty('enabled')", "true"},
    {"QObject.SetProperty('enabled', 'yes'); QObject.GetProperty('enabled')", "false"},
    {"QObject.SetProperty('offset', 4294967295); QObject.GetProperty('offset')", "-1"},
    {"QObject.SetProperty('offset', '12.9'); QObject.GetProperty('offset')", "12"},
    {"QObject.SetProperty('mask', -1); QObject.GetProperty('mask')", "4294967295"},
    {"QObject.SetProperty('paths', 'x\\n\\ny z\\n'); QObject.GetProperty('paths')", "x\ny z"},
    {"QObject.SetProperty('mode', 'Halted'); QObject.GetProperty('mode')", "Halted"},
    {"QObject.SetProperty('label', 12); QObject.GetProperty('label')", "12"},
    {"QObject.SetProperty('ratio', '1.5'); QObject.GetProperty('ratio')", "1.5"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(attempt(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
  EXPECT_EQ(probe.paths, QStringList({QStringLiteral("x"), QStringLiteral("y z")}));
  EXPECT_EQ(probe.mode, Probe::Halted);
  EXPECT_EQ(probe.mask, 0xFFFFFFFFu);
}

TEST_F(QObjectBridge, UnknownNamesAndEnumTextsRaise)
{
  EXPECT_EQ(attempt(QStringLiteral("QObject.GetProperty('enabeld')")), QStringLiteral("HException: unknown property: enabeld"));
  EXPECT_EQ(attempt(QStringLiteral("QObject.SetProperty('nothing', 1)")), QStringLiteral("HException: unknown property: nothing"));
  EXPECT_EQ(attempt(QStringLiteral("QObject.SetProperty('mode', 'Flying')")), QStringLiteral("HException: invalid enum value: Flying"));
  EXPECT_EQ(attempt(QStringLiteral("QObject.SetProperty('mode', '5')")), QStringLiteral("HException: invalid enum value: 5"));
  EXPECT_EQ(probe.mode, Probe::Running);
  // The context is usable after the failure.
  EXPECT_EQ(run(QStringLiteral("QObject.GetProperty('mode')")), QStringLiteral("Running"));
}

} // namespace

#include "ESQObjectTest.moc"
