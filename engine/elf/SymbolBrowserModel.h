#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class ObjectFileInterface;
class SymbolInformation;

// The rows the symbol browser shows for one program file: every symbol the
// object file lists, grouped by section, source file or class, or flat in
// name order, optionally narrowed to the names that contain a filter text.
// The texts are those of the browser's columns.
class SymbolBrowserModel
{
public:
  // Symbol classes.
  enum Class { SourceFile = 4096, Variable = 4097, SectionClass = 4098, Label = 4099, Equate = 4100,
               FunctionClass = 4101 };
  // How the rows are arranged, as the grouping setting stores it.
  enum Grouping { BySection = 0, BySourceFile = 1, ByType = 2, Alphabetical = 3 };

  struct Row
  {
    // A group row has no symbol; its children are the grouped rows.
    bool group = false;
    bool folder = false; // a class group (drawn as a folder)
    bool open = true;
    int symbolClass = 0;
    bool local = false;
    uint32_t address = 0;
    uint32_t size = 0;
    QString name;
    QString value;   // "%08x"
    QString range;
    QString sizeText;
    QString section;
    QString type;
    QString file;
    int line = 0;
    int matchStart = -1; // where the filter text starts in the name
    std::vector<std::unique_ptr<Row>> children;
  };

  // The texts of one symbol record.
  static QString valueText(uint32_t address);
  static QString addressText(uint32_t address);
  static QString sizeText(uint32_t size);
  static QString rangeText(int symbolClass, uint32_t address, uint32_t size);

  // Reads every symbol of the object file (null gives no rows) into rows
  // arranged by the grouping; a non-empty filter (trimmed and compared in
  // lower case) keeps only the names that contain it, at the top level.
  void rebuild(ObjectFileInterface *object, int grouping, const QString &filter);

  const std::vector<std::unique_ptr<Row>> &rows() const { return top; }
  // The symbol rows in the order shown, depth first.
  std::vector<const Row *> symbols() const;
  QString filterText() const { return filter_; }
  int grouping() const { return grouping_; }

  // The next grouping of the cycle: source file, type, section, alphabetical.
  static int nextGrouping(int grouping);
  static QString groupingName(int grouping);

private:
  Row *groupRow(const QString &name, bool folder, bool open);
  void add(SymbolInformation &symbol);

  std::vector<std::unique_ptr<Row>> top;
  QString filter_;
  int grouping_ = BySection;
};
