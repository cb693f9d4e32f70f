#include "ARMRegisterDefinitions.h"
#include "SVDFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString write(QTemporaryDir &dir, const QString &name, const QByteArray &cpu, const QByteArray &peripherals = "")
{
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\"?>\n<device><name>DEV</name>" + cpu +
          "<peripherals><peripheral><name>UART</name><baseAddress>0x40000000</baseAddress><registers/>"
          "<interrupt><name>UART0</name><value>1</value></interrupt>"
          "<interrupt><name>LATE</name><value>100</value></interrupt></peripheral>" +
          peripherals + "</peripherals></device>\n");
  return path;
}

QStringList groups(SVDFile *svd)
{
  QStringList out;
  for (MemoryMapElement *c = svd->rootElement()->firstElementChild(); c; c = c->nextElementSibling())
    out << c->name();
  return out;
}

// The start bit of interrupt 1's priority field: 16 - priority bits.
int priorityFieldStart(SVDFile *svd)
{
  MemoryMapElement *nvic = MemoryMap::findByName(svd->rootElement(), "NVIC", MemoryMapElement::RegisterGroup);
  MemoryMapElement *ipr = nvic ? MemoryMap::findByName(nvic, "NVIC_IPR0", MemoryMapElement::Register) : nullptr;
  MemoryMapElement *field = ipr ? MemoryMap::findByName(ipr, "UART0", MemoryMapElement::BitField) : nullptr;
  return field ? int(field->start()) : -1;
}

TEST(ARMRegisterDefinitions, FileKindByTypeAndCompleteExtension)
{
  EXPECT_TRUE(ARMRegisterDefinitions::isSvdFile("Default", "/d/x.svd"));
  EXPECT_TRUE(ARMRegisterDefinitions::isSvdFile("Default", "/d.v2/X.SVD"));
  EXPECT_FALSE(ARMRegisterDefinitions::isSvdFile("Default", "/d/x.1.svd"));
  EXPECT_FALSE(ARMRegisterDefinitions::isSvdFile("Default", "/d/x.xml"));
  EXPECT_FALSE(ARMRegisterDefinitions::isSvdFile("Default", ""));
  EXPECT_TRUE(ARMRegisterDefinitions::isSvdFile("SVD", "/d/x.1.svd"));
  EXPECT_TRUE(ARMRegisterDefinitions::isSvdFile("SVD", "/d/x.xml"));
  EXPECT_FALSE(ARMRegisterDefinitions::isSvdFile("Memory Map", "/d/x.svd"));
  EXPECT_FALSE(ARMRegisterDefinitions::isSvdFile("svd", "/d/x.svd"));
}

TEST(ARMRegisterDefinitions, PlainAndCortexM4DescriptionsAreSeparateDocuments)
{
  QTemporaryDir dir;
  const QString path = write(dir, "x.svd", "");
  ARMRegisterDefinitions cache;
  // The Cortex-M4 with FPU loads first; a Cortex-M0 project naming the same
  // file then gets its own plain document, not the M4's.
  SVDFile *m4 = cache.load(path, 4, true);
  ASSERT_NE(m4, nullptr);
  EXPECT_EQ(m4->interruptCount(), 256);
  EXPECT_EQ(priorityFieldStart(m4), 8);
  EXPECT_EQ(groups(m4), QStringList({"UART", "NVIC", "SysTick", "SCB", "FPU"}));
  SVDFile *m0 = cache.load(path, 0, false);
  ASSERT_NE(m0, nullptr);
  EXPECT_NE(m0, m4);
  EXPECT_EQ(m0->interruptCount(), 32);
  EXPECT_EQ(priorityFieldStart(m0), 14);
  EXPECT_EQ(groups(m0), QStringList({"UART", "NVIC", "SysTick", "SCB"}));
  // Kind 0 with an FPU is not plain: 8 bits, 256 entries and the FPU.
  SVDFile *fpuOnly = cache.load(path, 0, true);
  EXPECT_EQ(fpuOnly->interruptCount(), 256);
  EXPECT_EQ(groups(fpuOnly).last(), "FPU");
  SVDFile *m3 = cache.load(path, 3, false);
  EXPECT_EQ(groups(m3), QStringList({"UART", "NVIC", "SysTick", "SCB"}));
  EXPECT_EQ(cache.size(), 4);
  // The same request again, by another spelling of the path, is the cached document.
  EXPECT_EQ(cache.load(dir.path() + "/./x.svd", 4, true), m4);
  EXPECT_EQ(cache.size(), 4);
}

TEST(ARMRegisterDefinitions, ThePriorityBitsOfTheFileWin)
{
  QTemporaryDir dir;
  ARMRegisterDefinitions cache;
  SVDFile *three = cache.load(write(dir, "a.svd", "<cpu><nvicPrioBits>3</nvicPrioBits></cpu>"), 0, false);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(priorityFieldStart(three), 13);
  SVDFile *four = cache.load(write(dir, "b.svd", "<cpu><nvicPrioBits> 4 </nvicPrioBits></cpu>"), 7, true);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(priorityFieldStart(four), 12);
}

TEST(ARMRegisterDefinitions, CorePeripheralsAreAddedOnlyWhenMissing)
{
  QTemporaryDir dir;
  ARMRegisterDefinitions cache;
  const QByteArray ownNvic = "<peripheral><name>nvic</name><baseAddress>0xE000E100</baseAddress><registers>"
                             "<register><name>MINE</name><addressOffset>0</addressOffset></register>"
                             "</registers></peripheral>";
  SVDFile *svd = cache.load(write(dir, "n.svd", "", ownNvic), 4, false);
  ASSERT_NE(svd, nullptr);
  EXPECT_EQ(groups(svd), QStringList({"UART", "nvic", "SysTick", "SCB"}));
  const QByteArray allFour = ownNvic +
                             "<peripheral><name>SYSTICK</name><baseAddress>0xE000E010</baseAddress><registers/></peripheral>"
                             "<peripheral><name>SCB</name><baseAddress>0xE000ED00</baseAddress><registers/></peripheral>"
                             "<peripheral><name>Fpu</name><baseAddress>0xE000EF30</baseAddress><registers/></peripheral>";
  SVDFile *full = cache.load(write(dir, "f.svd", "", allFour), 4, true);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(groups(full), QStringList({"UART", "nvic", "SYSTICK", "SCB", "Fpu"}));
}

TEST(ARMRegisterDefinitions, TouchingTheFileReloadsIt)
{
  QTemporaryDir dir;
  const QString path = write(dir, "t.svd", "");
  ARMRegisterDefinitions cache;
  SVDFile *first = cache.load(path, 3, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.load(path, 3, false), first);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
  file.close();
  SVDFile *second = cache.load(path, 3, false);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->isUpToDate());
  EXPECT_EQ(cache.size(), 1);
  EXPECT_EQ(groups(second), QStringList({"UART", "NVIC", "SysTick", "SCB"}));
}

TEST(ARMRegisterDefinitions, BadFilesGiveNullAndAreTriedAgain)
{
  QTemporaryDir dir;
  ARMRegisterDefinitions cache;
  EXPECT_EQ(cache.load(dir.filePath("missing.svd"), 4, true), nullptr);
  EXPECT_EQ(cache.load(QString(), 0, false), nullptr);
  const QString bad = dir.filePath("bad.svd");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<device><peripherals><peripheral>");
  f.close();
  EXPECT_EQ(cache.load(bad, 4, true), nullptr);
  const QString notSvd = dir.filePath("other.svd");
  QFile g(notSvd);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("<Root><RegisterGroup name=\"A\"/></Root>");
  g.close();
  EXPECT_EQ(cache.load(notSvd, 0, false), nullptr);
  EXPECT_EQ(cache.size(), 0);
  // Once the file is good, the next request loads it.
  write(dir, "missing.svd", "");
  EXPECT_NE(cache.load(dir.filePath("missing.svd"), 4, true), nullptr);
  EXPECT_EQ(cache.size(), 1);
}

} // namespace
