#include "SymbolBrowserModel.h"

#include "ElfDwarfFile.h"
#include "ElfDwarfObjectFileInterface.h"
#include "ElfTestSupport.h"
#include "SymbolInformation.h"

#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace elftest;

namespace
{
struct Program
{
  std::unique_ptr<ElfDwarfFile> file;
  std::unique_ptr<ElfDwarfObjectFileInterface> object;
  explicit Program(const QString &path) : file(new ElfDwarfFile(Path(path)))
  {
    file->open(true, 0, false, false, true);
    object.reset(new ElfDwarfObjectFileInterface(file.get()));
  }
};

// One symbol as the reference tools list it.
struct Listed
{
  uint32_t address = 0;
  uint32_t size = 0;
  QString type; // readelf's FUNC, OBJECT, NOTYPE
  bool local = false;
  bool operator<(const Listed &o) const
  {
    return std::tie(address, size, type, local) < std::tie(o.address, o.size, o.type, o.local);
  }
};

// name -> every (address, size, type, binding) readelf -s lists for it, with
// nm -S checked to agree on each address and size.
std::map<QString, std::multiset<Listed>> referenceSymbols(const QString &path)
{
  std::map<QString, std::multiset<Listed>> listed;
  for (const QString &line : runTool("arm-none-eabi-readelf", {"-s", "-W", "-C", path}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    // Num: Value Size Type Bind Vis Ndx Name
    if (f.size() < 8 || !f[0].endsWith(':') || f[6] == "UND" || f[6] == "ABS")
      continue;
    if (f[3] != "FUNC" && f[3] != "OBJECT" && f[3] != "NOTYPE")
      continue;
    const QString name = f.mid(7).join(' ');
    if (name.startsWith('$'))
      continue;
    Listed l;
    l.address = f[1].toUInt(nullptr, 16);
    l.size = f[2].startsWith("0x") ? f[2].toUInt(nullptr, 16) : f[2].toUInt();
    l.type = f[3];
    l.local = f[4] == "LOCAL";
    listed[name].insert(l);
  }
  std::map<QString, std::set<std::pair<uint32_t, uint32_t>>> nm;
  for (const QString &line : runTool("arm-none-eabi-nm", {"-S", "-C", path}).split('\n')) {
    // address [size] type name (a demangled name may hold spaces)
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() >= 4 && f[1].size() > 1)
      nm[f.mid(3).join(' ')].insert({f[0].toUInt(nullptr, 16), f[1].toUInt(nullptr, 16)});
    else if (f.size() >= 3)
      nm[f.mid(2).join(' ')].insert({f[0].toUInt(nullptr, 16), 0});
  }
  for (const auto &[name, entries] : listed)
    for (const Listed &l : entries) {
      // nm shows a Thumb function without its mode bit.
      const uint32_t address = l.type == "FUNC" ? l.address & ~1u : l.address;
      EXPECT_TRUE(nm[name].count({address, l.size})) << "nm -S and readelf -s differ on " << name.toStdString();
    }
  return listed;
}

} // namespace

// Sorted alphabetically, the browser lists each symbol the reference tools
// list, with the same address, size, class and binding, and the column texts
// made from them; sections head the list as section rows.
TEST(SymbolBrowserModel, RowsMatchNmAndReadelf)
{
  for (const char *name : {"thumb-o0-dwarf5", "arm-o2-dwarf5", "big-endian-dwarf4", "cpp-thumb-o0"}) {
    SCOPED_TRACE(name);
    const QString path = fixture(name);
    const auto reference = referenceSymbols(path);
    ASSERT_FALSE(reference.empty());
    Program program(path);
    SymbolBrowserModel model;
    model.rebuild(program.object.get(), SymbolBrowserModel::Alphabetical, QString());

    std::map<QString, std::multiset<Listed>> ours;
    std::set<QString> sections;
    QString previous;
    for (const auto *row : model.symbols()) {
      EXPECT_FALSE(row->group);
      EXPECT_LE(previous.compare(row->name, Qt::CaseInsensitive), 0) << "rows are in name order";
      previous = row->name;
      EXPECT_EQ(row->value, QString::asprintf("%08x", row->address));
      EXPECT_EQ(row->sizeText, row->size ? QString::number(row->size) : QString());
      if (row->symbolClass == SymbolBrowserModel::SectionClass) {
        sections.insert(row->name);
        EXPECT_EQ(row->range, row->size ? QString::asprintf("0x%08x-0x%08x", row->address,
                                                            row->address + row->size - 1)
                                        : QString());
        continue;
      }
      EXPECT_EQ(row->range, row->size ? QString::asprintf("0x%08x-0x%08x", row->address, row->address + row->size - 1)
                                      : QString::asprintf("0x%08x", row->address));
      Listed l;
      l.address = row->address;
      l.size = row->size;
      l.type = row->symbolClass == SymbolBrowserModel::FunctionClass ? "FUNC"
               : row->symbolClass == SymbolBrowserModel::Variable   ? "OBJECT"
                                                                    : "NOTYPE";
      l.local = row->local;
      ours[row->name].insert(l);
    }
    for (const auto &[symbol, entries] : reference) {
      for (const Listed &l : entries) {
        const auto it = ours.find(symbol);
        ASSERT_NE(it, ours.end()) << symbol.toStdString() << " is missing";
        EXPECT_TRUE(it->second.count(l)) << symbol.toStdString() << " at " << l.address << " size " << l.size << " "
                                         << l.type.toStdString() << (l.local ? " local" : " global");
      }
    }
    for (const auto &[symbol, entries] : ours)
      EXPECT_TRUE(reference.count(symbol)) << symbol.toStdString() << " is not in readelf -s";
    for (const char *section : {".text", ".data", ".bss"})
      EXPECT_TRUE(sections.count(QString(section))) << section;
  }
}

// Grouped by section, every symbol sits under its section's row; by type,
// under its class's folder; by source file, under its file's name or
// "(Unknown)".  Every grouping shows the same symbols.
TEST(SymbolBrowserModel, Groupings)
{
  Program program(fixture("thumb-o0-dwarf5"));
  SymbolBrowserModel flat;
  flat.rebuild(program.object.get(), SymbolBrowserModel::Alphabetical, QString());
  std::multiset<QString> all;
  for (const auto *row : flat.symbols())
    all.insert(row->name);

  for (int grouping : {0, 1, 2}) {
    SCOPED_TRACE(grouping);
    SymbolBrowserModel model;
    model.rebuild(program.object.get(), grouping, QString());
    std::multiset<QString> seen;
    for (const auto &top : model.rows()) {
      if (!top->group)
        seen.insert(top->name);
      for (const auto &child : top->children) {
        seen.insert(child->name);
        EXPECT_TRUE(child->children.empty());
        switch (grouping) {
        case SymbolBrowserModel::BySection:
          EXPECT_EQ(top->name, child->section.isEmpty() ? QString("(No section)") : child->section);
          break;
        case SymbolBrowserModel::BySourceFile:
          EXPECT_EQ(top->name, child->file.isEmpty() ? QString("(Unknown)") : QFileInfo(child->file).fileName());
          EXPECT_FALSE(top->open);
          break;
        case SymbolBrowserModel::ByType: {
          const std::map<int, QString> folders = {{4096, "Source Files"}, {4097, "Variables"}, {4098, "Sections"},
                                                  {4099, "Labels"},       {4100, "Equates"},   {4101, "Functions"}};
          EXPECT_EQ(top->name, folders.at(child->symbolClass));
          EXPECT_TRUE(top->folder);
          break;
        }
        }
      }
    }
    EXPECT_EQ(seen, all);
  }
  // By section, ".text" is the section's own row holding main.
  SymbolBrowserModel bySection;
  bySection.rebuild(program.object.get(), SymbolBrowserModel::BySection, QString());
  const SymbolBrowserModel::Row *text = nullptr;
  for (const auto &top : bySection.rows())
    if (top->name == ".text")
      text = top.get();
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->group);
  EXPECT_EQ(text->symbolClass, SymbolBrowserModel::SectionClass);
  bool main = false;
  for (const auto &child : text->children)
    main = main || child->name == "main";
  EXPECT_TRUE(main);
}

// A filter flattens the list to the names containing it, in any case;
// clearing it restores the grouping.
TEST(SymbolBrowserModel, FilterFlattensAndClearingRestores)
{
  Program program(fixture("thumb-o0-dwarf5"));
  SymbolBrowserModel model;
  model.rebuild(program.object.get(), SymbolBrowserModel::ByType, QStringLiteral("  MaI "));
  ASSERT_FALSE(model.rows().empty());
  for (const auto &row : model.rows()) {
    EXPECT_FALSE(row->group);
    EXPECT_TRUE(row->children.empty());
    EXPECT_EQ(row->matchStart, row->name.toLower().indexOf("mai")) << row->name.toStdString();
    EXPECT_GE(row->matchStart, 0);
  }
  model.rebuild(program.object.get(), SymbolBrowserModel::ByType, QString());
  for (const auto &row : model.rows())
    EXPECT_TRUE(row->group);
  model.rebuild(nullptr, SymbolBrowserModel::ByType, QString());
  EXPECT_TRUE(model.rows().empty());
}

TEST(SymbolBrowserModel, TextsAndGroupingCycle)
{
  EXPECT_EQ(SymbolBrowserModel::rangeText(SymbolBrowserModel::Equate, 0x10, 4), QString());
  EXPECT_EQ(SymbolBrowserModel::rangeText(SymbolBrowserModel::Variable, 0x20000000, 0), QString("0x20000000"));
  EXPECT_EQ(SymbolBrowserModel::rangeText(SymbolBrowserModel::SectionClass, 0x20000000, 0), QString());
  EXPECT_EQ(SymbolBrowserModel::rangeText(SymbolBrowserModel::FunctionClass, 0x100, 0x10), QString("0x00000100-0x0000010f"));
  EXPECT_EQ(SymbolBrowserModel::sizeText(0), QString());
  EXPECT_EQ(SymbolBrowserModel::valueText(0xbeef), QString("0000beef"));
  int g = SymbolBrowserModel::BySourceFile;
  const int first = g;
  std::vector<int> order;
  for (int i = 0; i < 4; ++i)
    order.push_back(g = SymbolBrowserModel::nextGrouping(g));
  EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
  EXPECT_EQ(g, first);
}
