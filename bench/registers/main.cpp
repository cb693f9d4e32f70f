// Opening the registers window on a large microcontroller: a generated SVD
// file of several hundred peripherals (the kinds and counts of a large
// Cortex-M part: ports, timers, serial ports, converters, DMA, USB, Ethernet,
// ...) converted by regconv, loaded by the debugger as its memory map and
// shown by the registers window: the groups panel built, then every
// peripheral group shown and read.  Our figure beside the goal of 1 s, best
// of five runs, offscreen.
#include "DebugWindowHost.h"
#include "FakeSymbolicDebugger.h"
#include "RegistersWindow.h"
#include "RegistersWindowListView.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
class MapDebugger : public SymbolicDebuggerInterface
{
public:
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_MEMORY
  FAKE_DEBUGGER_NEUTRAL_LISTING
  ~MapDebugger() override { reset(); }
  // Every element of the map applies to the part.
  bool hostPropertyFilter(const XMLElement *) override { return true; }
  XMLElement *hostMemoryMap() override
  {
    document = std::make_unique<XMLDocument>();
    if (!document->load(QFile::encodeName(path).constData()))
      return nullptr;
    return dynamic_cast<XMLElement *>(document->root);
  }
  void hostReleaseMemoryMap(XMLElement *) override { document.reset(); }
  QString path;
  std::unique_ptr<XMLDocument> document;
};

class Host : public DebugWindowHost
{
public:
  SymbolicDebuggerInterface *debugger = nullptr;
  bool isTargetConnected() const override { return true; }
  int state() const override { return Stopped; }
  SymbolicDebuggerInterface *currentDebugger() const override { return debugger; }
  void openTextInNewEditor(const QString &, const QStringList &) override {}
};

// The peripherals of the generated part: a kind, how many, registers each.
struct Kind
{
  const char *name;
  int count;
  int registers;
  bool letters;  // GPIOA, GPIOB... rather than numbers
};
const Kind kinds[] = {{"GPIO", 11, 10, true},  {"TIM", 32, 20, false},    {"USART", 10, 11, false},
                      {"UART", 8, 11, false},  {"SPI", 8, 9, false},      {"I2C", 6, 11, false},
                      {"ADC", 4, 24, false},   {"DAC", 2, 12, false},     {"DMA", 2, 40, false},
                      {"DMAMUX", 2, 24, false}, {"CAN", 3, 32, false},     {"SAI", 4, 14, false},
                      {"SDMMC", 2, 20, false}, {"LPTIM", 5, 10, false},   {"COMP", 8, 2, false},
                      {"OPAMP", 6, 4, false},  {"DFSDM_CH", 8, 6, false}, {"DFSDM_FLT", 8, 16, false},
                      {"MDIOS", 1, 30, false}, {"HRTIM_TIM", 6, 30, false}, {"BDMA_CH", 8, 5, false},
                      {"MDMA_CH", 32, 10, false}, {"LTDC_LAYER", 2, 16, false}, {"QUADSPI", 2, 12, false},
                      {"FMC_BANK", 4, 6, false}, {"OTG_HS", 2, 60, false},   {"ETH_MAC", 1, 90, false},
                      {"ETH_DMA", 1, 40, false}, {"ETH_MTL", 1, 30, false}, {"RCC", 1, 80, false},
                      {"PWR", 1, 12, false},   {"EXTI", 1, 40, false},    {"SYSCFG", 1, 20, false},
                      {"FLASH", 2, 30, false}, {"RTC", 1, 40, false},     {"IWDG", 2, 5, false},
                      {"WWDG", 2, 3, false},   {"CRC", 1, 4, false},      {"RNG", 1, 3, false},
                      {"HASH", 1, 60, false},  {"CRYP", 1, 40, false},    {"JPEG", 1, 40, false},
                      {"DCMI", 1, 11, false},  {"SPDIFRX", 1, 8, false},  {"FDCAN", 2, 50, false},
                      {"TAMP", 1, 40, false},  {"PSSI", 1, 6, false},     {"OCTOSPI", 2, 30, false},
                      {"CORDIC", 1, 3, false}, {"FMAC", 1, 10, false},    {"SWPMI", 1, 9, false},
                      {"MDF_FLT", 6, 16, false}, {"ADF_FLT", 1, 16, false}, {"GPDMA_CH", 32, 12, false},
                      {"LPDMA_CH", 4, 12, false}, {"VREFBUF", 1, 2, false}, {"UCPD", 2, 12, false},
                      {"ICACHE", 1, 10, false}, {"DCACHE", 2, 10, false}, {"GTZC_MPCBB", 6, 40, false},
                      {"TZSC", 1, 30, false},  {"SEC_GPIO", 11, 10, true}};

QString generateSvd(const QString &path, int &peripherals, int &registers)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return QStringLiteral("cannot write ") + path;
  QTextStream out(&f);
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<device schemaVersion=\"1.3\">\n"
      << "<vendor>Morvalen Bench</vendor><name>BIG1000</name><version>1.0</version>"
      << "<description>Generated large part</description><width>32</width><size>32</size>"
      << "<access>read-write</access><resetValue>0</resetValue><resetMask>0xFFFFFFFF</resetMask>\n<peripherals>\n";
  uint32_t base = 0x40000000u;
  peripherals = registers = 0;
  for (const Kind &k : kinds)
    for (int i = 0; i < k.count; ++i) {
      const QString name = QLatin1String(k.name) + (k.letters ? QString(QChar('A' + i)) : QString::number(i + 1));
      out << "<peripheral><name>" << name << "</name><description>" << k.name << " unit &amp; its registers"
          << "</description><baseAddress>0x" << QString::number(base, 16) << "</baseAddress><registers>\n";
      for (int r = 0; r < k.registers; ++r) {
        out << "<register><name>R" << r << "</name><description>Register " << r << " of " << name
            << "</description><addressOffset>0x" << QString::number(4 * r, 16) << "</addressOffset><size>32</size><fields>";
        for (int b = 0; b < 8; ++b) {
          out << "<field><name>F" << b << "</name><bitOffset>" << 4 * b << "</bitOffset><bitWidth>"
              << (b % 3 == 0 ? 1 : 4 - b % 2) << "</bitWidth>";
          if (b == 2)
            out << "<enumeratedValues><enumeratedValue><name>OFF</name><value>0</value></enumeratedValue>"
                << "<enumeratedValue><name>ON</name><value>1</value></enumeratedValue></enumeratedValues>";
          out << "</field>";
        }
        out << "</fields></register>\n";
        ++registers;
      }
      out << "</registers></peripheral>\n";
      ++peripherals;
      base += 0x400;
    }
  out << "</peripherals>\n</device>\n";
  return QString();
}
}

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString svd = dir.filePath(QStringLiteral("big.svd"));
  const QString map = dir.filePath(QStringLiteral("big.xml"));
  int peripherals = 0, registers = 0;
  const QString failure = generateSvd(svd, peripherals, registers);
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "error: %s\n", qPrintable(failure));
    return 1;
  }
  QElapsedTimer convert;
  convert.start();
  QProcess regconv;
  regconv.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/regconv"), {svd, map});
  if (!regconv.waitForFinished(300000) || regconv.exitCode() != 0) {
    std::fprintf(stderr, "error: regconv failed: %s\n", regconv.readAllStandardError().constData());
    return 1;
  }
  const qint64 convertMs = convert.elapsed();
  std::printf("generated part: %d peripherals, %d registers, %lld KB of SVD; regconv %lld ms\n", peripherals,
              registers, static_cast<long long>(QFile(svd).size() / 1024), static_cast<long long>(convertMs));

  qint64 bestOpen = -1, bestAll = -1;
  int groups = 0, rows = 0;
  for (int run = 0; run < 5; ++run) {
    MapDebugger debugger;
    debugger.path = map;
    Host host;
    host.debugger = &debugger;
    QMainWindow main;
    RegistersWindow window(&host, QStringLiteral("Registers 1"), &main, QStringLiteral("Registers1Window"));
    main.addDockWidget(Qt::RightDockWidgetArea, &window);
    main.resize(600, 900);
    main.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
    QApplication::processEvents();
    const qint64 open = t.elapsed();
    const QStringList names = debugger.peripheralGroups();
    for (const QString &g : names)
      window.showGroup(g);
    window.updateDisplay();
    QApplication::processEvents();
    const qint64 all = t.elapsed();
    groups = int(names.size());
    rows = 0;
    for (int i = 0; i < window.registerList()->topLevelItemCount(); ++i)
      rows += window.registerList()->topLevelItem(i)->childCount();
    bestOpen = bestOpen < 0 ? open : std::min(bestOpen, open);
    bestAll = bestAll < 0 ? all : std::min(bestAll, all);
  }
  std::printf("registers window, best of 5: opened with its %d group switches %lld ms; every group shown and read "
              "(%d register rows) %lld ms; goal 1000 ms\n",
              groups, static_cast<long long>(bestOpen), rows, static_cast<long long>(bestAll));
  return 0;
}
