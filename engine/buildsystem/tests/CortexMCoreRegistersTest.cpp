#include "CortexMCoreRegisters.h"
#include "SVDFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A device SVD with the given interrupts and extra peripherals.
QString writeDevice(QTemporaryDir &dir, const QByteArray &interrupts, const QByteArray &peripherals = "",
                    const QByteArray &cpu = "")
{
  const QString path = dir.filePath("device.svd");
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<device><name>DEV</name>" + cpu + "<peripherals><peripheral><name>UART</name>"
          "<baseAddress>0x40000000</baseAddress><registers/>" + interrupts + "</peripheral>" + peripherals +
          "</peripherals></device>");
  return path;
}

QByteArray interrupt(const char *name, int value)
{
  return QByteArray("<interrupt><name>") + name + "</name><value>" + QByteArray::number(value) + "</value></interrupt>";
}

MemoryMapElement *group(SVDFile &svd, const char *name)
{
  return MemoryMap::findByName(svd.rootElement(), name, MemoryMapElement::RegisterGroup);
}

MemoryMapElement *reg(MemoryMapElement *g, const char *name)
{
  return g ? MemoryMap::findByName(g, name, MemoryMapElement::Register) : nullptr;
}

QStringList childNames(MemoryMapElement *e)
{
  QStringList out;
  for (MemoryMapElement *c = e ? e->firstElementChild() : nullptr; c; c = c->nextElementSibling())
    out << c->name();
  return out;
}

std::string joined(MemoryMapElement *e)
{
  return childNames(e).join(',').toStdString();
}

} // namespace

TEST(CortexMCoreRegistersTest, NvicRegistersFollowTheInterrupts)
{
  QTemporaryDir dir;
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(writeDevice(dir, interrupt("INT_A", 0) + interrupt("B_IRQ", 5) + interrupt("C", 40)), 0,
                       nullptr));
  CortexMCoreRegisters::addCoreRegisterGroups(svd, 3, false, 3);
  MemoryMapElement *nvic = group(svd, "NVIC");
  ASSERT_NE(nvic, nullptr);
  EXPECT_EQ(nvic->startText(), "0xE000E100");
  EXPECT_EQ(nvic->description(), "Nested Vectored Interrupt Controller");
  struct Case
  {
    const char *name;
    uint32_t start;
    const char *access;
    const char *description;
  } cases[] = {
    {"NVIC_ISER0", 0xE000E100, "", "Interrupt Set-Enable Register 0"},
    {"NVIC_ISER1", 0xE000E104, "", "Interrupt Set-Enable Register 1"},
    {"NVIC_ICER1", 0xE000E184, "", "Interrupt Clear-Enable Register 1"},
    {"NVIC_ISPR0", 0xE000E200, "", "Interrupt Set-Pending Register 0"},
    {"NVIC_ICPR1", 0xE000E284, "", "Interrupt Clear-Pending Register 1"},
    {"NVIC_IABR1", 0xE000E304, "ReadOnly", "Interrupt Active Bit Register 1"},
    {"NVIC_IPR0", 0xE000E400, "", "Interrupt Priority Register 0"},
    {"NVIC_IPR10", 0xE000E428, "", "Interrupt Priority Register 10"},
  };
  for (const Case &c : cases) {
    MemoryMapElement *r = reg(nvic, c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->start(), c.start) << c.name;
    EXPECT_EQ(r->startText(), QString::asprintf("0x%08X", c.start)) << c.name;
    EXPECT_EQ(r->access(), *c.access ? QString(c.access) : QString()) << c.name;
    EXPECT_EQ(r->description(), c.description) << c.name;
  }
  EXPECT_EQ(reg(nvic, "NVIC_ISER2"), nullptr);
  EXPECT_EQ(reg(nvic, "NVIC_IPR11"), nullptr);
  EXPECT_EQ(joined(reg(nvic, "NVIC_ISER0")), "A,B");
  EXPECT_EQ(joined(reg(nvic, "NVIC_ISER1")), "C");
  MemoryMapElement *c = MemoryMap::findByName(reg(nvic, "NVIC_ISER1"), "C", MemoryMapElement::BitField);
  EXPECT_EQ(c->start(), 8u);
  EXPECT_EQ(c->size(), 1u);
  MemoryMapElement *b = MemoryMap::findByName(reg(nvic, "NVIC_IPR1"), "B", MemoryMapElement::BitField);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->start(), 13u);
  EXPECT_EQ(b->size(), 3u);
  MemoryMapElement *cPriority = MemoryMap::findByName(reg(nvic, "NVIC_IPR10"), "C", MemoryMapElement::BitField);
  ASSERT_NE(cPriority, nullptr);
  EXPECT_EQ(cPriority->start(), 5u);
}

TEST(CortexMCoreRegistersTest, AFirstSlotShiftsTheBits)
{
  QTemporaryDir dir;
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(writeDevice(dir, interrupt("LOW", 3) + interrupt("X", 16) + interrupt("Y", 49)), 0, nullptr));
  svd.addNvic(4, 16, false);
  svd.computeAddresses(svd.rootElement(), 0);
  MemoryMapElement *nvic = group(svd, "NVIC");
  EXPECT_FALSE(nvic->hasAttribute("description"));
  EXPECT_EQ(joined(reg(nvic, "NVIC_ISER0")), "X");
  EXPECT_EQ(MemoryMap::findByName(nvic, "X", MemoryMapElement::BitField)->start(), 0u);
  EXPECT_EQ(joined(reg(nvic, "NVIC_ISER1")), "Y");
  EXPECT_EQ(MemoryMap::findByName(reg(nvic, "NVIC_ISER1"), "Y", MemoryMapElement::BitField)->start(), 1u);
  EXPECT_EQ(reg(nvic, "NVIC_IPR8")->start(), 0xE000E420u);
  for (MemoryMapElement *e : svd.allElements())
    EXPECT_FALSE(e->hasAttribute("description")) << e->name().toStdString();

  // With no named interrupt the first register of each kind still exists.
  SVDFile empty;
  empty.allocateInterrupts(32);
  ASSERT_TRUE(empty.load(writeDevice(dir, ""), 0, nullptr));
  empty.addNvic(2, 0, true);
  EXPECT_EQ(joined(group(empty, "NVIC")),
            "NVIC_ISER0,NVIC_ICER0,NVIC_ISPR0,NVIC_ICPR0,NVIC_IABR0,NVIC_IPR0");
}

TEST(CortexMCoreRegistersTest, CortexM0WithoutFpu)
{
  QTemporaryDir dir;
  const int variant = CortexMCoreRegisters::variantOfCore("Cortex-M0");
  EXPECT_EQ(variant, 0);
  EXPECT_EQ(CortexMCoreRegisters::interruptTableSize(variant, false), 32);
  const QString path = writeDevice(dir, interrupt("UART0_IRQ", 1) + interrupt("BEYOND", 40));
  const int p = CortexMCoreRegisters::priorityBitsOfFile(path, CortexMCoreRegisters::defaultPriorityBits(variant, false));
  EXPECT_EQ(p, 2);
  SVDFile svd;
  svd.allocateInterrupts(CortexMCoreRegisters::interruptTableSize(variant, false));
  ASSERT_TRUE(svd.load(path, 0, nullptr));
  EXPECT_EQ(svd.highestInterrupt, 1) << "40 is beyond a 32-entry table";
  CortexMCoreRegisters::addCoreRegisterGroups(svd, variant, false, p);
  EXPECT_EQ(joined(svd.rootElement()), "UART,NVIC,SysTick,SCB");
  EXPECT_EQ(joined(group(svd, "SCB")), "CPUID,ICSR,AIRCR,SCR,CCR,SHPR2,SHPR3,SHCSR,DFSR");
  EXPECT_EQ(joined(reg(group(svd, "SCB"), "SHCSR")), "SVCALLPENDED");
  EXPECT_EQ(joined(reg(group(svd, "SCB"), "ICSR")),
            "NMIPENDSET,PENDSVSET,PENDSVCLR,PENDSTSET,PENDSTCLR,ISRPREEMPT,ISRPENDING,VECTPENDING,VECTACTIVE");
  EXPECT_EQ(joined(reg(group(svd, "SCB"), "SHPR2")), "PRI_11");
  EXPECT_EQ(MemoryMap::findByName(group(svd, "SCB"), "PRI_11", MemoryMapElement::BitField)->start(), 30u);
  EXPECT_EQ(MemoryMap::findByName(reg(group(svd, "NVIC"), "NVIC_IPR0"), "UART0", MemoryMapElement::BitField)->start(),
            14u);
  MemoryMapElement *calib = reg(group(svd, "SysTick"), "SYST_CALIB");
  EXPECT_EQ(calib->start(), 0xE000E01Cu);
  EXPECT_TRUE(calib->isReadOnly());
  EXPECT_FALSE(group(svd, "SCB")->hasStart());
  for (MemoryMapElement *e : svd.allElements())
    if (e->kind() != MemoryMapElement::Processor && e->name() != "UART")
      EXPECT_FALSE(e->description().isEmpty()) << e->name().toStdString();
}

TEST(CortexMCoreRegistersTest, CortexM7WithFpu)
{
  QTemporaryDir dir;
  const int variant = CortexMCoreRegisters::variantOfCore("Cortex-M7");
  EXPECT_EQ(variant, 7);
  const QString path = writeDevice(dir, "", "", "<cpu><name>CM7</name><nvicPrioBits>4</nvicPrioBits></cpu>");
  const int p = CortexMCoreRegisters::priorityBitsOfFile(path, 8);
  EXPECT_EQ(p, 4);
  SVDFile svd;
  svd.allocateInterrupts(CortexMCoreRegisters::interruptTableSize(variant, true));
  ASSERT_TRUE(svd.load(path, 0, nullptr));
  CortexMCoreRegisters::addCoreRegisterGroups(svd, variant, true, p);
  MemoryMapElement *scb = group(svd, "SCB");
  EXPECT_EQ(joined(reg(scb, "SHPR3")), "PRI_15,PRI_14,PRI_12");
  EXPECT_EQ(MemoryMap::findByName(reg(scb, "SHPR3"), "PRI_12", MemoryMapElement::BitField)->start(), 4u);
  EXPECT_EQ(joined(reg(scb, "CCR")),
            "BP,IC,DC,STKALIGN,BFHFNMIGN,DIV_0_TRP,UNALIGN_TRP,USERSETMPEND,NONBASETHRDENA");
  EXPECT_NE(reg(scb, "MMFAR"), nullptr);
  EXPECT_EQ(reg(scb, "MMAR"), nullptr);
  EXPECT_EQ(childNames(reg(scb, "ACTLR")).first(), "DISDYNADD");
  EXPECT_EQ(reg(scb, "MMSR")->size(), 1u);
  EXPECT_EQ(reg(scb, "UFSR")->size(), 2u);
  EXPECT_EQ(reg(scb, "UFSR")->start(), 0xE000ED2Au);
  EXPECT_EQ(joined(reg(scb, "MMSR")), "MMARVALID,MLSPERR,MSTKERR,MUNSTKERR,DACCVIOL,IACCVIOL");
  MemoryMapElement *fpu = group(svd, "FPU");
  ASSERT_NE(fpu, nullptr);
  EXPECT_EQ(joined(reg(fpu, "CPACR")), "CP11,CP10,CP7,CP6,CP5,CP4,CP3,CP2,CP1,CP0");
  EXPECT_EQ(MemoryMap::findByName(reg(fpu, "CPACR"), "CP3", MemoryMapElement::BitField)->start(), 6u);
  EXPECT_EQ(joined(reg(fpu, "FPDSCR")), "AHP,DN,FZ,RMode");

  // The Cortex-M4: its ACTLR and FPDSCR.
  SVDFile m4;
  m4.allocateInterrupts(256);
  ASSERT_TRUE(m4.load(path, 0, nullptr));
  CortexMCoreRegisters::addCoreRegisterGroups(m4, CortexMCoreRegisters::variantOfCore("v8M_Mainline"), true, 3);
  EXPECT_EQ(joined(reg(group(m4, "SCB"), "ACTLR")), "DISOOFP,DISFPCA,DISFOLD,DISDEFWBUF,DISMCYCINT");
  EXPECT_EQ(childNames(reg(group(m4, "FPU"), "FPDSCR")).size(), 14);
  EXPECT_EQ(joined(reg(group(m4, "FPU"), "CPACR")), "CP11,CP10");
  EXPECT_NE(reg(group(m4, "SCB"), "MMAR"), nullptr);
}

TEST(CortexMCoreRegistersTest, GroupsTheFileHasAreNotGeneratedAgain)
{
  QTemporaryDir dir;
  SVDFile svd;
  svd.allocateInterrupts(256);
  ASSERT_TRUE(svd.load(writeDevice(dir, interrupt("A", 1),
                                   "<peripheral><name>nvic</name><baseAddress>0xE000E100</baseAddress><registers/></peripheral>"
                                   "<peripheral><name>SYSTICK</name><baseAddress>0xE000E010</baseAddress><registers/></peripheral>"),
                       0, nullptr));
  CortexMCoreRegisters::addCoreRegisterGroups(svd, 4, false, 4);
  EXPECT_EQ(joined(svd.rootElement()), "UART,nvic,SYSTICK,SCB");
}
