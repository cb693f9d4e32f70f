// The peripheral simulator driven through reset, poll, load and store with
// a sample UART file.
#include "PeripheralSimulator.h"
#include "TargetTestSupport.h"

#include "HException.h"
#include "PropertyClass.h"
#include "ScriptTextSink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ttest;

namespace {

struct Lines : ScriptTextSink
{
  QStringList lines;
  void appendLine(const QString &line) override { lines << line; }
};

struct Peripheral : ::testing::Test
{
  RecordingHelper helper;
  FakeMemory ram{0x20000000, 0x1000, false, 4};
  FakeTarget target{&helper, &ram};
  Lines echo;

  std::unique_ptr<PeripheralSimulator> make(const QString &file = MORVALEN_TEST_DATA "/fixtures/uart_peripheral.js")
  {
    auto simulator = std::make_unique<PeripheralSimulator>(&target, file);
    simulator->setTextSink(&echo);
    return simulator;
  }
};

} // namespace

TEST_F(Peripheral, PropertiesAreRegisteredWithTheirDefaults)
{
  auto simulator = make();
  EXPECT_EQ(simulator->peripheralFileProperty()->name(), "peripheralFile");
  EXPECT_EQ(simulator->peripheralFileProperty()->defaultValue(), MORVALEN_TEST_DATA "/fixtures/uart_peripheral.js");
  EXPECT_EQ(simulator->enableProperty()->defaultValue(), "No");
  EXPECT_EQ(simulator->pollIntervalProperty()->defaultValue(), "100");
  EXPECT_EQ(simulator->interruptPollInterval(), 100);
  helper.properties["interruptPollInterval"] = "250";
  EXPECT_EQ(simulator->interruptPollInterval(), 250);
}

TEST_F(Peripheral, InactiveByDefaultEveryEventAnswers205)
{
  auto simulator = make();
  simulator->start("x");
  EXPECT_FALSE(simulator->isActive());
  EXPECT_EQ(simulator->loadPeripheral(0x400, 4, false), 205u);
  EXPECT_EQ(simulator->evaluateScript("1+1"), 205u);
  EXPECT_EQ(simulator->pollForInterrupts(10), -1);
  EXPECT_TRUE(echo.lines.isEmpty());
}

TEST_F(Peripheral, UartThroughResetPollLoadAndStore)
{
  auto simulator = make();
  helper.properties["enablePeripheralFile"] = "Yes";
  helper.properties["peripheralFile"] = MORVALEN_TEST_DATA "/fixtures/uart_peripheral.js";
  simulator->start("uart0");
  ASSERT_TRUE(simulator->isActive());
  simulator->reset();
  EXPECT_EQ(simulator->pollForInterrupts(0x64), -1);  // -1 is no interrupt, not interrupt 0
  simulator->storePeripheral(0x400, 4, 0x1f);
  EXPECT_EQ(simulator->pollForInterrupts(0x10), 3);
  EXPECT_EQ(simulator->loadPeripheral(0x404, 4, false), 1u);
  EXPECT_EQ(simulator->loadPeripheral(0x400, 1, true), 0x1fu);
  EXPECT_EQ(simulator->loadPeripheral(0x408, 4, false), 0xffffffffu);
  EXPECT_EQ(echo.lines, (QStringList{"connect uart0", "reset", "poll 100", "store 400 4 1f", "poll 16", "load 404 4 false",
                                     "load 400 1 true", "load 408 4 false"}));
  // Results: undefined is 205, Booleans 0 or 1, numbers clamped.
  EXPECT_EQ(simulator->evaluateScript("nothing()"), 205u);
  EXPECT_EQ(simulator->evaluateScript("true"), 1u);
  EXPECT_EQ(simulator->evaluateScript("-5"), 0u);
  EXPECT_EQ(simulator->evaluateScript("1e12"), 4294967295u);
  EXPECT_EQ(simulator->evaluateScript("7.9"), 7u);
  simulator->stop();
  EXPECT_FALSE(simulator->isActive());
  EXPECT_EQ(simulator->loadPeripheral(0x400, 4, false), 205u);
}

TEST_F(Peripheral, ScriptErrorsBecomeExceptionsAndTheContextStaysUsable)
{
  auto simulator = make();
  helper.properties["enablePeripheralFile"] = "Yes";
  helper.properties["peripheralFile"] = MORVALEN_TEST_DATA "/fixtures/uart_peripheral.js";
  simulator->start("");
  try {
    simulator->evaluateScript("throwsObject()");
    FAIL() << "no exception";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "Uncaught exception: not an Error");
  }
  try {
    simulator->evaluateScript("throwsError()");
    FAIL() << "no exception";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "broken peripheral");
  }
  EXPECT_EQ(simulator->evaluateScript("received.length + 2"), 2u);
}

TEST_F(Peripheral, StartTextReachesConnectAsAStringLiteral)
{
  auto simulator = make();
  helper.properties["enablePeripheralFile"] = "Yes";
  helper.properties["peripheralFile"] = MORVALEN_TEST_DATA "/fixtures/uart_peripheral.js";
  const QString hostile = QStringLiteral("a\"); pending = 9; (\"\\\nline\u2028end'");
  simulator->start(hostile);
  EXPECT_EQ(simulator->pollForInterrupts(1), -1);  // the text ran no code
  EXPECT_EQ(echo.lines.value(0), "connect " + hostile.left(hostile.indexOf('\n')));
  EXPECT_EQ(PeripheralSimulator::stringLiteral("q\"\\\n\x01"), "\"q\\\"\\\\\\n\\u0001\"");

  // A missing file shows as the failure of the connect call.
  auto missing = make("/nonexistent/peripheral.js");
  helper.properties["peripheralFile"] = "/nonexistent/peripheral.js";
  EXPECT_THROW(missing->start("x"), HException);
}
