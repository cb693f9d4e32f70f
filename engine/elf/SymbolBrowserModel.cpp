#include "SymbolBrowserModel.h"

#include "ObjectFileInterface.h"
#include "SymbolInformation.h"

#include <QFileInfo>

#include <algorithm>

QString SymbolBrowserModel::valueText(uint32_t address)
{
  return QString::asprintf("%08x", address);
}

QString SymbolBrowserModel::addressText(uint32_t address)
{
  return QString::asprintf("0x%08x", address);
}

QString SymbolBrowserModel::sizeText(uint32_t size)
{
  return size ? QString::number(size) : QString();
}

QString SymbolBrowserModel::rangeText(int symbolClass, uint32_t address, uint32_t size)
{
  if (symbolClass == Equate)
    return QString();
  if (size)
    return addressText(address) + QLatin1Char('-') + addressText(address + size - 1);
  return symbolClass == SectionClass ? QString() : addressText(address);
}

int SymbolBrowserModel::nextGrouping(int grouping)
{
  switch (grouping) {
  case BySourceFile:
    return ByType;
  case ByType:
    return BySection;
  case BySection:
    return Alphabetical;
  default:
    return BySourceFile;
  }
}

QString SymbolBrowserModel::groupingName(int grouping)
{
  static const char *const names[] = {"Group By Section", "Group By Source File", "Group By Type",
                                      "Sort Alphabetically"};
  return grouping >= 0 && grouping < 4 ? QString::fromLatin1(names[grouping]) : QString();
}

SymbolBrowserModel::Row *SymbolBrowserModel::groupRow(const QString &name, bool folder, bool open)
{
  for (const auto &row : top)
    if (row->name == name)
      return row.get();
  auto row = std::make_unique<Row>();
  row->group = true;
  row->folder = folder;
  row->open = open;
  row->name = name;
  top.push_back(std::move(row));
  return top.back().get();
}

void SymbolBrowserModel::add(SymbolInformation &symbol)
{
  auto row = std::make_unique<Row>();
  row->name = symbol.name();
  if (!filter_.isEmpty()) {
    row->matchStart = row->name.toLower().indexOf(filter_);
    if (row->matchStart < 0)
      return;
  }
  row->symbolClass = symbol.kind();
  row->local = symbol.isLocal();
  row->address = symbol.address();
  row->size = symbol.size();
  row->value = valueText(row->address);
  row->range = rangeText(row->symbolClass, row->address, row->size);
  row->sizeText = sizeText(row->size);
  row->section = symbol.sectionText();
  row->type = symbol.typeText();
  row->file = symbol.declarationFile();
  row->line = symbol.declarationLine();

  Row *parent = nullptr;
  if (filter_.isEmpty()) {
    switch (grouping_) {
    case BySection:
      if (row->symbolClass == SectionClass) {
        // A section heads the group of its symbols, unless a row of its
        // name is there already.
        for (const auto &r : top)
          if (r->name == row->name)
            return;
        break;
      }
      parent = groupRow(row->section.isEmpty() ? QStringLiteral("(No section)") : row->section, false, true);
      break;
    case BySourceFile:
      parent = groupRow(row->file.isEmpty() ? QStringLiteral("(Unknown)") : QFileInfo(row->file).fileName(), false,
                        false);
      break;
    case ByType: {
      QString name;
      switch (row->symbolClass) {
      case SourceFile:
        name = QStringLiteral("Source Files");
        break;
      case Variable:
        name = QStringLiteral("Variables");
        break;
      case SectionClass:
        name = QStringLiteral("Sections");
        break;
      case Equate:
        name = QStringLiteral("Equates");
        break;
      case FunctionClass:
        name = QStringLiteral("Functions");
        break;
      default:
        name = QStringLiteral("Labels");
        break;
      }
      parent = groupRow(name, true, true);
      break;
    }
    default:
      break;
    }
  }
  if (parent) {
    parent->children.push_back(std::move(row));
    return;
  }
  top.push_back(std::move(row));
}

void SymbolBrowserModel::rebuild(ObjectFileInterface *object, int grouping, const QString &filter)
{
  top.clear();
  grouping_ = grouping;
  filter_ = filter.trimmed().toLower();
  if (!object)
    return;
  object->rewind();
  while (SymbolInformation *s = object->nextSymbol()) {
    std::unique_ptr<SymbolInformation> symbol(s);
    add(*symbol);
  }
  const auto byName = [](const std::unique_ptr<Row> &a, const std::unique_ptr<Row> &b) {
    const int c = a->name.compare(b->name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a->name < b->name;
  };
  std::stable_sort(top.begin(), top.end(), byName);
  for (auto &row : top)
    std::stable_sort(row->children.begin(), row->children.end(), byName);
}

std::vector<const SymbolBrowserModel::Row *> SymbolBrowserModel::symbols() const
{
  std::vector<const Row *> list;
  for (const auto &row : top) {
    if (!row->group)
      list.push_back(row.get());
    for (const auto &child : row->children)
      list.push_back(child.get());
  }
  return list;
}
