// The models behind the registers window: bit-field values and merges, the
// layout of the peripheral group switches, and the display state's session
// element.
#include "BitFieldValue.h"
#include "PeripheralGroupLayout.h"
#include "RegisterDisplayState.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace
{
TEST(BitFieldValueTest, FieldsReadAndMergeWithTheirOwnBits)
{
  struct Case
  {
    uint64_t reg;
    int start, size, start2, size2;
    uint64_t field;     // what the register holds in the field
    uint64_t written;   // written into the field
    uint64_t merged;    // the register afterwards
  } cases[] = {
      // 5 into a 3-bit field at bit 4 of 0xFF.
      {0xFF, 4, 3, 0, 0, 0x7, 5, 0xDF},
      {0x12345678, 0, 32, 0, 0, 0x12345678, 0xCAFEF00D, 0xCAFEF00D},
      {0x0, 31, 1, 0, 0, 0, 1, 0x80000000},
      // Split field: bits 0-3 low, bit 5 above them.
      {0x20, 0, 4, 5, 1, 0x10, 0x1F, 0x2F},
      {0x2F, 0, 4, 5, 1, 0x1F, 0x03, 0x03},
      // Too wide a value is cut to the field.
      {0x0, 8, 4, 0, 0, 0, 0x1F5, 0x500},
      // Fields wider than 32 bits of 8-byte registers keep exactly their bits.
      {0xFFFFFFFFFFFFFFFFULL, 1, 33, 0, 0, 0x1FFFFFFFFULL, 0, 0xFFFFFFFC00000001ULL},
      {0x0, 16, 40, 0, 0, 0, 0xFF12345678ABULL, 0x0012345678AB0000ULL},
      {0x8000000000000000ULL, 0, 63, 0, 0, 0, ~0ULL, 0xFFFFFFFFFFFFFFFFULL},
      {0xFFFFFFFFFFFFFFFFULL, 0, 63, 0, 0, 0x7FFFFFFFFFFFFFFFULL, 0, 0x8000000000000000ULL},
      {0x0123456789ABCDEFULL, 0, 64, 0, 0, 0x0123456789ABCDEFULL, 42, 42},
      {0xF000000000000000ULL, 4, 32, 60, 2, 0x300000000ULL, 0x1FFFFFFFFULL, 0xD000000FFFFFFFF0ULL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "reg 0x" << c.reg << " start " << std::dec << c.start << " size "
                                    << c.size << " start2 " << c.start2 << " size2 " << c.size2);
    EXPECT_EQ(BitFieldValue::extract(c.reg, c.start, c.size, c.start2, c.size2), c.field);
    EXPECT_EQ(BitFieldValue::merge(c.reg, c.start, c.size, c.written, c.start2, c.size2), c.merged);
  }
  EXPECT_EQ(BitFieldValue::mask(0), 0u);
  EXPECT_EQ(BitFieldValue::mask(33), 0x1FFFFFFFFULL);
  EXPECT_EQ(BitFieldValue::mask(64), ~0ULL);
}

TEST(PeripheralGroupLayoutTest, SortingRunsAndColumns)
{
  QStringList names{"TIM10", "GPIO10", "TIM2", "GPIO2", "ADC_1", "ADC", "PORTD", "PORTB", "PORTA"};
  PeripheralGroupLayout::sortNames(names);
  EXPECT_EQ(names, (QStringList{"ADC", "ADC_1", "GPIO2", "GPIO10", "PORTA", "PORTB", "PORTD", "TIM2", "TIM10"}));

  struct Case
  {
    QStringList names;
    QList<QStringList> runs;
  } cases[] = {
      {{"PORTA", "PORTB", "PORTD"}, {{"PORTA", "PORTB"}, {"PORTD"}}},
      {{"PORTA", "PORTB", "PORTC"}, {{"PORTA", "PORTB", "PORTC"}}},
      {{"ADC", "ADC_1"}, {{"ADC", "ADC_1"}}},
      {{"TIM2", "TIM10"}, {{"TIM2", "TIM10"}}},
      {{"USB_OTG_FS", "USB_OTG_HS", "USB_PHY"}, {{"USB_OTG_FS", "USB_OTG_HS"}, {"USB_PHY"}}},
      {{"DMA1", "DMA2", "EXTI", "FLASH"}, {{"DMA1", "DMA2"}, {"EXTI"}, {"FLASH"}}},
      {{"SPI"}, {{"SPI"}}},
      {{}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.names.join(',').toStdString());
    EXPECT_EQ(PeripheralGroupLayout::formRuns(c.names), c.runs);
  }

  // UART0 to UART29: one run of 30, in two columns of 24 and 6.
  QStringList uarts;
  for (int i = 29; i >= 0; --i)
    uarts << QStringLiteral("UART%1").arg(i);
  PeripheralGroupLayout::sortNames(uarts);
  EXPECT_EQ(uarts.first(), QStringLiteral("UART0"));
  EXPECT_EQ(uarts.last(), QStringLiteral("UART29"));
  const QList<QStringList> uartRuns = PeripheralGroupLayout::formRuns(uarts);
  ASSERT_EQ(uartRuns.size(), 1);
  const auto uartColumns = PeripheralGroupLayout::columns({}, uartRuns);
  ASSERT_EQ(uartColumns.size(), 2);
  EXPECT_EQ(uartColumns[0].switches.size(), 24);
  EXPECT_EQ(uartColumns[1].switches.size(), 6);
  EXPECT_EQ(uartColumns[1].switches.first(), QStringLiteral("UART24"));

  // A run of 5 that would pass 24 starts a new column; a fitting one is
  // separated from the run before it.
  QList<QStringList> runs;
  QStringList first;
  for (int i = 0; i < 20; ++i)
    first << QStringLiteral("A%1").arg(i);
  runs << first << QStringList{"B", "C"} << QStringList{"D1", "D2", "D3", "D4", "D5"};
  const auto cols = PeripheralGroupLayout::columns({"CPU"}, runs);
  ASSERT_EQ(cols.size(), 2);
  EXPECT_EQ(cols[0].switches.size(), 23);  // CPU, A0..A19, B, C
  EXPECT_EQ(cols[0].separatorsBefore, (QList<int>{1, 21}));
  EXPECT_EQ(cols[1].switches, (QStringList{"D1", "D2", "D3", "D4", "D5"}));
  EXPECT_TRUE(cols[1].separatorsBefore.isEmpty());
}

TEST(RegisterDisplayStateTest, SessionElementKeepsEveryList)
{
  RegisterDisplayState s;
  s.name = QStringLiteral("blinky");
  s.openNodes = QStringList{"CPU", "UART0"};
  s.binaryNodes = QStringList{"UART0/CR"};
  s.octalNodes = QStringList{"CPU/r1"};
  s.decimalNodes = QStringList{"CPU/sp"};
  s.unsignedNodes = QStringList{"CPU/r2", "CPU/r3"};
  s.asciiNodes = QStringList{"UART0/DR"};
  s.visibleNodes = QStringList{"CPU/r0", "UART0/CR", "UART0/DR"};
  QDomDocument document;
  QDomElement e = s.toElement(document);
  EXPECT_EQ(e.tagName(), QStringLiteral("RegisterWindow"));
  EXPECT_EQ(e.attribute("visibleNodes"), QStringLiteral("CPU/r0;UART0/CR;UART0/DR"));
  const RegisterDisplayState r = RegisterDisplayState::fromElement(e);
  EXPECT_EQ(r.name, s.name);
  EXPECT_EQ(r.openNodes, s.openNodes);
  EXPECT_EQ(r.binaryNodes, s.binaryNodes);
  EXPECT_EQ(r.octalNodes, s.octalNodes);
  EXPECT_EQ(r.decimalNodes, s.decimalNodes);
  EXPECT_EQ(r.unsignedNodes, s.unsignedNodes);
  EXPECT_EQ(r.asciiNodes, s.asciiNodes);
  EXPECT_EQ(r.visibleNodes, s.visibleNodes);
  QDomElement empty = document.createElement("RegisterWindow");
  EXPECT_TRUE(RegisterDisplayState::fromElement(empty).visibleNodes.isEmpty());
}
}
