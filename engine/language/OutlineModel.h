#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The rows of the outline window for one file: the declarations of a C or
// C++ file as the source-browser parser reads them, or the element tree of
// an XML or HTML document.  Each row knows its 0-based line; the row that
// covers a caret line is found as the window highlights it.
class OutlineModel
{
public:
  enum Family { CodeRow, XmlRow, DocGenRow };
  // XML row kinds.
  enum XmlKind { XmlText = 0, XmlComment = 1, XmlElement = 2, XmlAttribute = 3 };
  // What the model made of the file.
  enum Content { Nothing, CCode, Xml, DocGen };

  struct Row
  {
    int family = CodeRow;
    int kind = 0;
    QString label;  // code rows: the whole text
    QString detail; // XML elements: attributes and text, shown while closed
    QString name;   // the text selected in the editor on a jump
    int line = 0;
    bool open = false;
    Row *parent = nullptr;
    std::vector<std::unique_ptr<Row>> children;
    // Elements of a memory map: their attributes "name", "size", "start",
    // "address" and "access" (numbers as C reads them: 0x hexadecimal, 0
    // octal; a leading "+" of a relative start is passed over), and the
    // top of their block in the register datasheet (-1 until laid out).
    QString mapName;
    unsigned size = 0;
    unsigned start = 0;
    unsigned address = 0;
    QString access;
    int datasheetOffset = -1;
    // What the row shows, open or closed.
    QString text() const;
  };

  // The outline settings by name ("Windows/Outline/Group Includes", ...);
  // none given reads every setting as false.
  explicit OutlineModel(std::function<bool(const QString &)> setting = {});

  // Rebuilds the rows for the file from its text (an editor's buffer): C and
  // C++ by the extensions ".c", ".cpp", ".h", ".hpp", XML by ".xml", ".htm",
  // ".html", ".fo", ".xsl" and the solution type "kqp"; any case but the
  // solution type's.  Other files give no rows.
  Content build(const QString &fileName, const QString &text, const QStringList &commentTags = {});
  // The kind of content a file name asks for.
  static Content contentFor(const QString &fileName);

  void clear() { top.clear(); }
  const std::vector<std::unique_ptr<Row>> &rows() const { return top; }
  // Every row, parents before children.
  std::vector<const Row *> allRows() const;
  // The row the caret line highlights: the first row on the line, else the
  // last row above it in tree order, else the first top-level row.
  const Row *rowForCaret(int line) const;
  // Why an XML text could not be read: "line:column: message"; empty when
  // it could.
  QString error() const { return error_; }
  QString doctype() const { return doctype_; }
  // Whether the XML document is a memory map (its DOCTYPE
  // "Board_Memory_Definition_File", or "Register_Definition_File" of a
  // register file converted from SVD): its element rows carry the
  // memory-map values.
  bool isMemoryMap() const
  {
    return doctype_ == QLatin1String("Board_Memory_Definition_File") ||
           doctype_ == QLatin1String("Register_Definition_File");
  }

  // One register of the datasheet: its bits as cells labelled with the bit
  // fields, from the highest bit down.
  struct RegisterLayout
  {
    int columnWidth = 30; // of one bit
    int rowHeight = 30;
    int y = 0;            // top of the register's block
    int bits = 32;
    QString name;
    QString access;
    QString labels[32];   // the field covering each bit, empty if none
    int spans[32];        // the width in bits of each bit's cell
    int textWidths[32];   // each label's width in the text font, 1 if none
    const Row *row = nullptr;
  };
  // Lays out the registers found among the rows from first on (with the
  // rows after it at its level), below y, which it advances; sets each
  // register row's datasheetOffset.  Measures a label in the text font and
  // knows the heading font's ascent.
  void layoutRegisterDatasheet(const std::vector<std::unique_ptr<Row>> &rows, size_t first, int &y,
                               const std::function<int(const QString &)> &textWidth, int headingAscent,
                               std::vector<RegisterLayout> &out);

  // Appends a row (for outlines other builders fill).
  Row *addRow(Row *parent, int family, int kind, const QString &label, int line);

private:
  void buildXml(const QString &text);

  std::function<bool(const QString &)> settings;
  std::vector<std::unique_ptr<Row>> top;
  QString error_;
  QString doctype_;
};
