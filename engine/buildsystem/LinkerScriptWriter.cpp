#include "LinkerScriptWriter.h"

#include "HException.h"
#include "MemoryMap.h"
#include "MemoryMapElement.h"
#include "TextHelpers.h"

#include <QFile>

#include <cstdio>

namespace {

QString hex8(uint32_t v)
{
  return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

// The end of a segment.  A segment that reaches the top of the 32-bit
// address space ends at 2^32, written in full: a wrapped 0 would make every
// overflow check of the segment fail and every end placement point below 0.
QString segmentEnd(const MemoryMapElement *segment)
{
  const uint64_t end = uint64_t(segment->start()) + segment->size();
  if (end == (uint64_t(1) << 32))
    return QStringLiteral("0x100000000");
  return QStringLiteral("0x") + hex8(uint32_t(end));
}

QString shortName(const QString &name)
{
  return name.startsWith(QLatin1Char('.')) ? name.mid(1) : name;
}

bool isRunning(const MemoryMapElement *section)
{
  return section->hasRunIn() || section->hasRunOffset();
}

bool isFlaggedForEnd(const MemoryMapElement *section)
{
  return section->hasAttribute("place_from_segment_end") &&
         section->text("place_from_segment_end").toLower() == QLatin1String("yes");
}

QString defaultInputSections(const QString &name)
{
  if (name == QLatin1String(".text"))
    return QStringLiteral("*(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* "
                          ".gnu.linkonce.armextab.*)");
  if (name == QLatin1String(".dtors"))
    return QStringLiteral("KEEP (*(SORT(.dtors.*))) KEEP (*(.dtors)) KEEP (*(.fini_array)) "
                          "KEEP (*(SORT(.fini_array.*)))");
  if (name == QLatin1String(".ctors"))
    return QStringLiteral("KEEP (*(SORT(.ctors.*))) KEEP (*(.ctors)) KEEP (*(.init_array)) "
                          "KEEP (*(SORT(.init_array.*)))");
  if (name == QLatin1String(".data"))
    return QStringLiteral("*(.data .data.* .gnu.linkonce.d.*)");
  if (name == QLatin1String(".rodata"))
    return QStringLiteral("*(.rodata .rodata.* .gnu.linkonce.r.*)");
  if (name == QLatin1String(".bss"))
    return QStringLiteral("*(.bss .bss.* .gnu.linkonce.b.*) *(COMMON)");
  return QStringLiteral("*(") + name + " " + name + ".*)";
}

} // namespace

LinkerScriptWriter::LinkerScriptWriter(MemoryMap &map, MemoryMap *placement)
  : memoryMap(map), placementMap(placement)
{
}

LinkerScriptWriter::~LinkerScriptWriter() = default;

QString LinkerScriptWriter::symbolSafeName(const QString &name)
{
  QString safe = name;
  safe.replace(QLatin1Char(' '), QLatin1Char('_'));
  return safe;
}

void LinkerScriptWriter::addSymbols(SymbolTable &symbols, const QString &definitions)
{
  for (const QString &item : splitEscapedList(definitions, false)) {
    const QStringList pieces = item.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
      symbols.insert(pieces[0], pieces.value(1));
  }
}

void LinkerScriptWriter::line(const QString &text)
{
  out += text.toUtf8();
  out += '\n';
}

void LinkerScriptWriter::buildSectionList(bool placementDefinesSegments)
{
  auto add = [this](MemoryMapElement *section, MemoryMapElement *segment, LinkSection *previous) {
    auto link = std::make_unique<LinkSection>();
    link->section = section;
    link->segment = segment;
    link->previous = previous;
    link->name = symbolSafeName(section->name());
    if (previous)
      previous->lastInSegment = false;
    sections.push_back(std::move(link));
    return sections.back().get();
  };

  if (!placementDefinesSegments) {
    for (MemoryMapElement *segment : memoryMap.memorySegments(true)) {
      LinkSection *previous = nullptr;
      for (MemoryMapElement *section : memoryMap.programSections(segment, true)) {
        if (verbose)
          printf("Adding section from memory map file %s\n", section->name().toUtf8().constData());
        previous = add(section, segment, previous);
      }
    }
  }
  if (!placementMap)
    return;
  for (MemoryMapElement *placementSegment : placementMap->memorySegments(true)) {
    MemoryMapElement *segment = nullptr;
    for (const QString &candidate : placementSegment->name().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      segment = memoryMap.findMemorySegment(candidate);
      if (segment)
        break;
    }
    if (!segment)
      continue;
    const QString seg = symbolSafeName(segment->name());
    LinkSection *previous = nullptr;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
      if (symbolSafeName((*it)->segment->name()) == seg) {
        previous = it->get();
        break;
      }
    for (MemoryMapElement *section : placementMap->programSections(placementSegment, true)) {
      if (verbose)
        printf("Adding section from placement file %s\n", section->name().toUtf8().constData());
      previous = add(section, segment, previous);
    }
  }
}

void LinkerScriptWriter::placeAtSegmentEnds(const SymbolTable &symbols)
{
  for (const auto &last : sections) {
    if (!last->lastInSegment)
      continue;
    uint32_t sum = 0, rememberedSum = 0;
    LinkSection *remembered = nullptr;
    LinkSection *current = last.get();
    for (; current; current = current->previous) {
      bool ok = false;
      uint32_t size = 0;
      if (current->section->hasSize()) {
        QString text = current->section->sizeText();
        if (symbols.contains(text))
          text = symbols.value(text);
        size = text.trimmed().toUInt(&ok, 0);
      }
      if (!ok)
        break;
      sum += size;
      if (isFlaggedForEnd(current->section)) {
        rememberedSum = sum;
        remembered = current;
      }
    }
    if (remembered) {
      remembered->placedAtEnd = true;
      remembered->endOffset = rememberedSum;
    } else if (current) {
      for (LinkSection *before = current->previous; before; before = before->previous)
        if (isFlaggedForEnd(before->section)) {
          fprintf(stderr,
                  "warning: cannot place section %s at end of segment because section %s does not have a "
                  "fixed size\n",
                  before->name.toUtf8().constData(), current->name.toUtf8().constData());
          break;
        }
    }
  }
}

void LinkerScriptWriter::layOutSection(LinkSection *link, bool checkOverflow, const QString &defaultFill)
{
  if (verbose)
    printf("Laying out section %s\n", link->name.toUtf8().constData());
  if (link->laidOut) {
    if (verbose)
      printf("Section %s already laid out\n", link->name.toUtf8().constData());
    return;
  }
  if (link->inProgress)
    throw HException(QStringLiteral("cyclic memory section dependency with section ") + link->name);
  link->inProgress = true;
  if (link->previous && !link->previous->laidOut)
    layOutSection(link->previous, checkOverflow, defaultFill);

  const MemoryMapElement *section = link->section;
  QList<LinkSection *> runIns;
  for (const auto &other : sections)
    if (other->section->hasRunIn() && other->section->runIn() == link->name)
      runIns.append(other.get());

  LinkSection *runSection = nullptr;
  if (section->hasRunIn()) {
    if (!runIns.isEmpty())
      throw HException(QStringLiteral("run section ") + link->name + " cannot have run in sections");
    const QString target = section->runIn();
    for (const auto &other : sections)
      if (other->name == target) {
        runSection = other.get();
        break;
      }
    if (!runSection)
      throw HException(QStringLiteral("cannot find run section ") + target + " referenced in " +
                       shortName(link->name));
    if (runSection->previous && !runSection->previous->laidOut)
      layOutSection(runSection->previous, checkOverflow, defaultFill);
  } else if (!section->hasRunOffset()) {
    for (LinkSection *runIn : runIns)
      layOutSection(runIn, checkOverflow, defaultFill);
  }

  writeBlock(link, runIns, runSection, checkOverflow, defaultFill);
  link->inProgress = false;
  link->laidOut = true;
}

void LinkerScriptWriter::writeBlock(LinkSection *link, const QList<LinkSection *> &runIns,
                                    const LinkSection *runSection, bool checkOverflow, const QString &defaultFill)
{
  const MemoryMapElement *section = link->section;
  const QString seg = symbolSafeName(link->segment->name());
  const QString name = link->name;
  const QString sname = shortName(name);
  const LinkSection *prev = link->previous;

  QString start;
  if (section->hasStart()) {
    start = section->startText();
  } else if (link->placedAtEnd) {
    start = "__" + seg + "_segment_end__ - " + QString::number(link->endOffset);
  } else {
    if (prev && isRunning(prev->section))
      start = "__" + shortName(prev->name) + "_load_start__ + SIZEOF(" + prev->name + ")";
    else if (prev)
      start = "__" + shortName(prev->name) + "_end__";
    else
      start = "__" + seg + "_segment_start__";
    if (section->hasAlignment() && section->alignment() > 1)
      start = "ALIGN(" + start + " , " + QString::number(section->alignment()) + ")";
  }

  const QString noload = section->isLoad() ? QString() : QStringLiteral(" (NOLOAD)");
  QString inputs = section->hasInputSections() ? section->inputSections() : defaultInputSections(name);
  if (section->isKeep())
    inputs = "KEEP(" + inputs + ")";

  const QString startSymbol = "    __" + sname + "_start__ = .;";
  const QString addressSymbol = "    " + section->addressSymbol() + " = " + "  __" + sname + "_start__;";
  if (section->hasRunIn() || section->hasRunOffset() || runIns.isEmpty()) {
    QString address = start;
    if (section->hasRunIn()) {
      const MemoryMapElement *r = runSection->section;
      if (r->hasStart()) {
        address = "0x" + hex8(r->start());
      } else {
        if (runSection->previous)
          address = "__" + shortName(runSection->previous->name) + "_end__";
        else
          address = "__" + symbolSafeName(runSection->segment->name()) + "_segment_start__";
        if (r->hasAlignment())
          address = "ALIGN(" + address + " , " + QString::number(r->alignment()) + ")";
      }
    } else if (section->hasRunOffset()) {
      address = "__" + sname + "_load_start__ + " + section->runOffset();
    }
    line("  __" + sname + "_load_start__ = " + start + ";");
    line("  " + name + " " + address + noload + " : AT(" + start + ")");
    line(QStringLiteral("  {"));
    line(startSymbol);
    if (section->hasAddressSymbol())
      line(addressSymbol);
    line("    " + inputs);
  } else {
    line("  " + name + " " + start + noload + " :");
    line(QStringLiteral("  {"));
    line(startSymbol);
    if (section->hasAddressSymbol())
      line(addressSymbol);
    for (const LinkSection *runIn : runIns)
      line("    . = MAX(__" + sname + "_start__ + SIZEOF(" + runIn->name + "), .);");
  }

  if (section->hasSize()) {
    const QString size = section->sizeText();
    if (section->hasAlignment())
      line("    . = ALIGN(MAX(__" + sname + "_start__ + " + size + " , .), " +
           QString::number(section->alignment()) + ");");
    else
      line("    . = MAX(__" + sname + "_start__ + " + size + " , .);");
  }
  if (section->hasFill())
    line("  } =" + section->fill());
  else if (!defaultFill.isEmpty())
    line("  } =" + defaultFill);
  else
    line(QStringLiteral("  }"));
  line("  __" + sname + "_end__ = __" + sname + "_start__ + SIZEOF(" + name + ");");
  line("  __" + sname + "_size__ = SIZEOF(" + name + ");");
  if (section->hasEndSymbol())
    line("  " + section->endSymbol() + " = " + "  __" + sname + "_end__;");
  if (isRunning(section))
    line("  __" + sname + "_load_end__ = __" + sname + "_load_start__ + SIZEOF(" + name + ");");
  else
    line("  __" + sname + "_load_end__ = __" + sname + "_end__;");
  line(QString());

  if (link->lastInSegment) {
    line("  __" + seg + "_segment_used_end__ = " + start + " + SIZEOF(" + name + ");");
    line("  __" + seg + "_segment_used_size__ = __" + seg + "_segment_used_end__ - __" + seg +
         "_segment_start__;");
    line(QString());
  }

  if (checkOverflow) {
    const QString end = isRunning(section) ? "__" + sname + "_load_end__" : "__" + sname + "_end__";
    const QString begin = isRunning(section) ? "__" + sname + "_load_start__" : "__" + sname + "_start__";
    line("  . = ASSERT(" + begin + " == " + end + " || (" + end + " >= __" + seg + "_segment_start__ && " + end +
         " <= __" + seg + "_segment_end__) , \"error: " + name + " is too large to fit in " + seg +
         " memory segment\");");
    if (prev && (section->hasStart() || link->placedAtEnd)) {
      const QString p = shortName(prev->name) + (isRunning(prev->section) ? "_load" : "");
      const QString q = sname + (isRunning(section) ? "_load" : "");
      line("  . = ASSERT(__" + p + "_end__ <= __" + q + "_start__ , \"error: section " + prev->name +
           " overlaps absolute placed section " + name + "\");");
    }
    line(QString());
  }
}

QByteArray LinkerScriptWriter::linkerScript(const SymbolTable &symbols, bool checkOverflow,
                                            const QString &defaultFill)
{
  out.clear();
  sections.clear();

  bool placementDefinesSegments = false;
  QList<MemoryMapElement *> placementSegments;
  if (placementMap) {
    placementSegments = placementMap->memorySegments(true);
    for (const MemoryMapElement *segment : placementSegments)
      if (segment->hasStart() && segment->hasSize())
        placementDefinesSegments = true;
  }
  const QList<MemoryMapElement *> segments =
    placementDefinesSegments ? placementSegments : memoryMap.memorySegments(true);

  line(QStringLiteral("MEMORY"));
  line(QStringLiteral("{"));
  if (checkOverflow)
    line(QStringLiteral("  UNPLACED_SECTIONS (wx) : ORIGIN = 0x100000000, LENGTH = 0"));
  for (const MemoryMapElement *segment : segments) {
    if (placementDefinesSegments && !(segment->hasStart() && segment->hasSize()))
      continue;
    line("  " + symbolSafeName(segment->name()) + " (" + (segment->isReadOnly() ? "rx" : "wx") +
         ") : ORIGIN = 0x" + hex8(segment->start()) + ", LENGTH = 0x" + hex8(segment->size()));
  }
  line(QStringLiteral("}"));
  line(QString());

  for (const MemoryMapElement *element : memoryMap.allElements()) {
    if (element->hasAddressSymbol() && element->hasStart())
      line(element->addressSymbol() + " = " + element->startText() + ";");
    if (element->hasSizeSymbol() && element->hasSize())
      line(element->sizeSymbol() + " = " + element->sizeText() + ";");
  }
  line(QString());

  line(QStringLiteral("SECTIONS"));
  line(QStringLiteral("{"));
  for (const MemoryMapElement *segment : segments) {
    const QString seg = symbolSafeName(segment->name());
    line("  __" + seg + "_segment_start__ = 0x" + hex8(segment->start()) + ";");
    line("  __" + seg + "_segment_end__ = " + segmentEnd(segment) + ";");
    line("  __" + seg + "_segment_size__ = 0x" + hex8(segment->size()) + ";");
  }
  line(QString());
  for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it)
    line("  " + it.key() + " = " + it.value() + ";");
  line(QString());

  buildSectionList(placementDefinesSegments);
  placeAtSegmentEnds(symbols);
  for (const auto &link : sections)
    layOutSection(link.get(), checkOverflow, defaultFill);

  line(QStringLiteral("}"));
  line(QString());
  sections.clear();
  return out;
}

void LinkerScriptWriter::writeLinkerScript(const QString &path, const SymbolTable &symbols, bool checkOverflow,
                                           const QString &defaultFill)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw HException(QStringLiteral("cannot open ") + path + " for writing");
  const QByteArray text = linkerScript(symbols, checkOverflow, defaultFill);
  if (file.write(text) != text.size() || !file.flush())
    throw HException(QStringLiteral("cannot write ") + path);
}
