// defgen: writes a C header with a macro for every register of a memory
// map and the masks, bit numbers and bit-band aliases of its bit fields.
#include "FileUtilities.h"
#include "GeneratorProgram.h"
#include "MemoryMap.h"
#include "MyArgParse.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

#include <iostream>

namespace {

// The memory map of the header: a plain MemoryMap.
class MyMemoryMap : public MemoryMap
{
};

// Builds the header text in memory while walking the map, so main can put the guard around it and
// write the file in one go. Names already used are kept for the whole run, because a macro name
// must be unique across all groups, not just within one register.
class HeaderWriter
{
public:
  explicit HeaderWriter(const MyArgParse &options) : o(options)
  {
    // With no pattern given, exclude stays empty, which writeRegister takes as nothing to exclude.
    if (*o.excludeBitFieldPattern)
      exclude.setPattern(QString::fromUtf8(o.excludeBitFieldPattern));
  }

  void writeRegisterDefinitions(const MemoryMapElement *first);

  QByteArray text;

private:
  QString fixDefinitionName(QString name) const;
  QString groupSymbolName(const MemoryMapElement *group) const;
  QString registerSymbolName(const MemoryMapElement *reg) const;
  void writeRegister(const MemoryMapElement *reg);
  void line(const QString &s) { text += s.toUtf8() + '\n'; }
  // The prefix is added after the digits are made upper case, so 255 gives 0xFF and not 0XFF.
  static QString hex(uint32_t v) { return QStringLiteral("0x") + QString::number(v, 16).toUpper(); }

  // Held by reference: the options must outlive the writer.
  const MyArgParse &o;
  QRegularExpression exclude;
  // Registers and fields are kept apart, and the names are stored without the definition prefix.
  QSet<QString> registers, bitFields;
};

// Without -fixdefs the name is returned as it is. With it, "DATA[3]" becomes DATA3, "2WIRE"
// becomes _2WIRE and "A-B" becomes A_B.
QString HeaderWriter::fixDefinitionName(QString name) const
{
  if (!o.fixDefinitions)
    return name;
  if (!name.isEmpty() && name[0].isNumber())
    name.prepend(QLatin1Char('_'));
  name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  // The cut has to come before the loop below, which would turn the "(" into "_" and keep the rest
  // of the name.
  const int paren = name.indexOf(QLatin1Char('('));
  if (paren >= 0)
    name.truncate(paren);
  // Whatever else can't stand in a C name ("-", ":", "/", the "." of
  // cluster registers, the "%s" of unnumbered arrays) becomes "_".
  for (QChar &c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
      c = QLatin1Char('_');
  return name;
}

// A group's name as the start of its registers' names.  Repaired, the
// name of an alternate view such as "TC0 (COUNT8)" becomes TC0_COUNT8:
// cutting it at "(" would give every view of the peripheral one name.
QString HeaderWriter::groupSymbolName(const MemoryMapElement *group) const
{
  const QString name = group->name();
  if (!o.fixDefinitions)
    return name;
  QString out;
  // Remembers that unusable characters were skipped. In "TC0 (COUNT8)" the space and the "(" give
  // a single "_" before COUNT8, and the final ")" gives none because no character follows.
  // Brackets leave no gap, so "GPIO[0]" becomes GPIO0.
  bool gap = false;
  for (const QChar c : name) {
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_')) {
      if (gap && !out.isEmpty())
        out += QLatin1Char('_');
      gap = false;
      out += c;
    } else if (c != QLatin1Char('[') && c != QLatin1Char(']')) {
      gap = true;
    }
  }
  return out;
}

QString HeaderWriter::registerSymbolName(const MemoryMapElement *reg) const
{
  QString name;
  const MemoryMapElement *parent = dynamic_cast<const MemoryMapElement *>(reg->parent);
  // The group name is added for all groups by -prependreggroup, or for a single group by the mere
  // presence of its attribute.
  if (parent && (o.prependRegisterGroup || parent->hasAttribute("prepend_group_name")))
    name = groupSymbolName(parent) + "_";
  // The group part is already repaired at this point, so with -fixdefs it has no "(" at which the
  // cut could drop the register name.
  return fixDefinitionName(name + reg->name());
}

void HeaderWriter::writeRegister(const MemoryMapElement *reg)
{
  const QString p = QString::fromUtf8(o.definitionPrefix);
  line(QString());
  const QString n = registerSymbolName(reg);
  QString alias;
  if (reg->hasAttribute("aka"))
    alias = fixDefinitionName(reg->text("aka"));
  // A repeated name skips only the register's own macros. Its fields are still processed below,
  // where each is checked by its own name.
  if (registers.contains(n)) {
    std::cerr << "warning: ignoring multiply defined symbol " << n.toStdString() << std::endl;
  } else {
    registers.insert(n);
    // Without a size, or with one other than 1, 2, 4 or 8 bytes, the type stays plain unsigned;
    // size 2 gives unsigned short.
    QString type = QStringLiteral("unsigned");
    if (reg->hasAttribute("size")) {
      if (reg->size() == 1)
        type += " char";
      else if (reg->size() == 2)
        type += " short";
      else if (reg->size() == 4)
        type += " long";
      else if (reg->size() == 8)
        type += " long long";
    }
    line("#define " + p + n + QString::fromUtf8(o.registerSuffix) + " (*(volatile " + type + " *)" +
         hex(reg->start()) + ")");
    if (!alias.isEmpty())
      line("#define " + p + alias + " " + p + n);
    const MemoryMapElement *parent = dynamic_cast<const MemoryMapElement *>(reg->parent);
    // The offset is relative to the parent, so it needs a parent that states a start: 0x40001004
    // in a group at 0x40001000 gives 0x4.
    if (o.registerBaseOffsets && parent && !parent->startText().isEmpty()) {
      const QString offset = QString::fromUtf8(o.registerOffsetSuffix);
      line("#define " + p + n + offset + " " + hex(reg->start() - parent->start()));
      if (!alias.isEmpty())
        line("#define " + p + alias + offset + " " + p + n + offset);
    }
  }

  if (o.noBitFields || o.excludeBitFieldRegisters.contains(reg->name()))
    return;
  for (const MemoryMapElement *f = reg->firstElementChild(); f; f = f->nextElementSibling()) {
    if (f->kind() != MemoryMapElement::BitField || f->size() == 0)
      continue;
    // An empty pattern matches every name at position 0 and would exclude all fields, so it is
    // ruled out first. An invalid one excludes nothing.
    if (exclude.isValid() && !exclude.pattern().isEmpty()) {
      const QRegularExpressionMatch match = exclude.match(f->name());
      // The match must begin at the start of the name but need not reach its end: "RES" excludes
      // RESERVED and keeps PRES.
      if (match.hasMatch() && match.capturedStart() == 0)
        continue;
    }
    const QString field = fixDefinitionName(f->name());
    const QString s = o.noPrependRegister ? field : n + "_" + field;
    const QString b = reg->hasAttribute("aka") ? fixDefinitionName(reg->text("aka") + "_" + field) : QString();
    // With -noprependreg the register name is missing from s, so an EN field in two registers
    // collides. The first stays and the later one is dropped with all its macros.
    if (bitFields.contains(s)) {
      std::cerr << "warning: ignoring multiply defined symbol " << s.toStdString() << std::endl;
      continue;
    }
    bitFields.insert(s);
    const uint32_t shift = f->start(), width = f->size();
    // Worked out in 64 bits and capped at 32 ones, so a field of full width does not overflow.
    // Width 3 gives 7, which at shift 4 becomes the mask 0x70.
    const uint64_t ones = width >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << width) - 1;
    // Bits past 31 fall away in the conversion: width 4 at shift 30 gives 0xC0000000. A shift of
    // 32 or more gives an empty mask.
    const uint32_t mask = shift >= 32 ? 0 : uint32_t(ones << shift);
    line("#define " + p + s + "_MASK " + QString::asprintf("0x%X", mask));
    if (!b.isEmpty())
      line("#define " + p + b + "_MASK " + p + s + "_MASK");
    if (width == 1) {
      // For bit 5 the macro is the mask 0x20, or the number 0x5 with -singlebitfieldnames.
      const uint32_t value = o.singleBitFieldNames ? shift : (shift >= 32 ? 0 : 1u << shift);
      line("#define " + p + s + " " + QString::asprintf("0x%X", value));
      if (!b.isEmpty())
        line("#define " + p + b + " " + p + s);
      const uint32_t r = reg->start(), base = o.bitBandBase;
      // A base of all ones means that -bitband was not given. The end of the range is added in 64
      // bits, so it can't wrap round for a high base.
      if (base != 0xFFFFFFFFu && r >= base && uint64_t(r) < uint64_t(base) + o.bitBandSize) {
        // Each byte of the range takes 32 bytes of aliases and each bit 4. With base 0x40000000,
        // bit 3 of the register at 0x40000010 gives 0x42000000 + 0x200 + 0xC = 0x4200020C.
        const uint32_t a = base + o.bitBandSize + (r - base) * 32u + shift * 4u;
        line("#define " + p + s + "_BITBAND_ADDRESS " + hex(a));
        line("#define " + p + s + "_BITBAND (*(volatile unsigned *)" + hex(a) + ")");
      }
    }
    // Written for fields of any width; for a wide field it is the number of its lowest bit.
    line("#define " + p + s + "_BIT " + QString::number(shift));
    if (!b.isEmpty())
      line("#define " + p + b + "_BIT " + p + s + "_BIT");
  }
}

// Takes an element and its following siblings in map order and calls itself for their children, so
// groups may be nested to any depth. A null pointer, as for an element without children, writes
// nothing.
void HeaderWriter::writeRegisterDefinitions(const MemoryMapElement *first)
{
  const QString p = QString::fromUtf8(o.definitionPrefix);
  for (const MemoryMapElement *e = first; e; e = e->nextElementSibling()) {
    switch (e->kind()) {
    case MemoryMapElement::Register:
      writeRegister(e);
      break;
    case MemoryMapElement::RegisterGroup:
      if (o.registerBaseOffsets && !e->startText().isEmpty()) {
        const QString name = p + groupSymbolName(e) + QString::fromUtf8(o.registerBaseSuffix);
        line(QString());
        // The guard lets a definition made before the header is included take precedence. It does
        // not move the registers, whose macros hold absolute addresses.
        line("#ifndef " + name);
        line("#define " + name + " " + hex(e->start()));
        line("#endif");
      }
      writeRegisterDefinitions(e->firstElementChild());
      break;
    case MemoryMapElement::MemorySegment:
    case MemoryMapElement::Root:
    case MemoryMapElement::Processor:
      writeRegisterDefinitions(e->firstElementChild());
      break;
    case MemoryMapElement::Vector:
      // Vectors are written without the definition prefix, and their value is the text from the
      // map, not a converted number.
      line("#define " + e->name() + " " + e->startText());
      break;
    default:
      break;
    }
  }
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  GeneratorProgram program;
  ErrorChannel errors(argv[0], std::cerr);
  MyArgParse options(errors);
  const int status = program.start(options, argc, argv);
  // A negative status means that the arguments were accepted and work goes on; any other value is
  // the exit status.
  if (status >= 0)
    return status;
  // The output replaces its file: the map itself would be lost.
  if (isSameFile(options.input(), options.output())) {
    fprintf(stderr, "defgen: the output file %s is the input file; it is left as it is\n",
            QFile::encodeName(options.output()).constData());
    return 1;
  }

  // Positional 0 and 1 are the input and output files. value() gives an empty string if there is
  // no third, and the title comment is then left out.
  const QString targetName = options.positional.value(2);
  MyMemoryMap map;
  if (!GeneratorProgram::loadMap(map, options))
    return 1;

  HeaderWriter writer(options);
  // The guard: the file's name up to its first ".", made a C name (a-b.h
  // gives a_b_h).
  QString guard = QFileInfo(options.output()).fileName().section(QLatin1Char('.'), 0, 0);
  for (QChar &c : guard)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
      c = QLatin1Char('_');
  // A C name can't start with a digit: 8051.h gives the guard _8051_h.
  if (!guard.isEmpty() && guard[0].isDigit())
    guard.prepend(QLatin1Char('_'));
  if (!targetName.isEmpty()) {
    writer.text += "// " + targetName.toUtf8() + " register and bit definitions.\n";
    writer.text += "//\n";
  }
  writer.text += GeneratorProgram::notice("defgen", options.input()) + "\n";
  writer.text += "#ifndef " + guard.toUtf8() + "_h\n";
  writer.text += "#define " + guard.toUtf8() + "_h\n\n";
  // The walk starts at the root itself, which writes nothing of its own and leads on to its
  // children.
  writer.writeRegisterDefinitions(map.rootElement());
  writer.text += "\n#endif\n";
  return GeneratorProgram::writeOutput(options.output(), writer.text, "defgen") ? 0 : 1;
}
