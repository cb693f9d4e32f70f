// regconv: converts a device's register description (CMSIS-SVD, TCF, DDF or
// RDT) into a memory-map file, optionally with an NVIC register group and a
// list of interrupt handlers.
#include "FileUtilities.h"
#include "RegisterDescriptionReaders.h"
#include "SVDFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Printed with fputs, so percent signs in it would need no escaping. The tests pin its beginning,
// its end and its 15 lines.
const char usageText[] =
  "Usage:\n"
  "  regconv [options] svd_file memory_map_file\n"
  "\n"
  "Options:\n"
  "  -reg-size-bytes          SVD register size definitions are in bytes\n"
  "  -ignore-description      Ignore description fields in SVD file\n"
  "  -irq-table name          Create an assembly code vector table in 'name'.vec\n"
  "  -irq-start number        The vector entry number to start from default is 16\n"
  "  -ignore-name name        Ignore all entries with 'name'\n"
  "  -tcf                     Input file is a tcf file not an SVD file\n"
  "  -ddf                     Input file is a ddf file not an SVD file\n"
  "  -rdt                     Input file is a rdt file not an SVD file\n"
  "  -nvic p                  Create an NVIC registergroup with 'p' priority bits\n"
  "  -include f               Add an <include file_name='f'\n"
  "  -include-macros m        Add an <include file_name='f' macros='m'\n";

int usage()
{
  fputs(usageText, stdout);
  return 1;
}

// The format must hold exactly one %s, which takes the path in the file system's encoding. The
// result is the exit status, so main can return the call directly.
int fail(const char *format, const QString &path)
{
  fprintf(stderr, format, QFile::encodeName(path).constData());
  return 1;
}

// Why a read failed and where, as the reader tells it: its message, then
// the line and column (1-based) unless the message names them or there is
// no place in the file (it could not be read at all).
QString readFailure(const XMLDocument &document)
{
  QString text = QString::fromUtf8(document.errorText);
  if (text.isEmpty())
    text = QStringLiteral("no reason given");
  if (document.errorLine < 0 || text.startsWith(QLatin1String("couldn't read")) ||
      text.contains(QLatin1String(" at line ")))
    return text;
  text += QStringLiteral(" at line %1").arg(document.errorLine + 1);
  if (document.errorColumn >= 0)
    text += QStringLiteral(", column %1").arg(document.errorColumn + 1);
  return text;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  bool sizesInBytes = false, ignoreDescription = false, tcf = false, ddf = false, rdt = false;
  const char *irqTable = nullptr, *ignoreName = nullptr, *include = nullptr, *includeMacros = nullptr;
  // Entry 16 is where the external interrupts begin in a Cortex-M vector table, after the stack
  // pointer and the system exceptions.
  unsigned long irqStart = 16, nvicBits = 0;
  QStringList positional;

  // Options that take the next argument, with the message for a missing one.
  struct ValueOption
  {
    const char *name;
    const char *missing;
  };
  static const ValueOption valueOptions[] = {
    {"-irq-table", "Filename required for -irq-table option\n"},
    {"-irq-start", "Size required for -irq-start option\n"},
    {"-ignore-name", "Name required for -ignore-name option\n"},
    {"-nvic", "Num prioirty bits required for -nvic option\n"},
    {"-include", "Argument required for -include option\n"},
    {"-include-macros", "Argument required for -include-macros option\n"},
  };
  // Options and file names may be mixed in any order, and a repeated option overwrites its earlier
  // value.
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (!strcmp(arg, "-reg-size-bytes")) {
      sizesInBytes = true;
      continue;
    }
    if (!strcmp(arg, "-ignore-description")) {
      ignoreDescription = true;
      continue;
    }
    if (!strcmp(arg, "-tcf")) {
      tcf = true;
      continue;
    }
    if (!strcmp(arg, "-ddf")) {
      ddf = true;
      continue;
    }
    if (!strcmp(arg, "-rdt")) {
      rdt = true;
      continue;
    }
    const ValueOption *option = nullptr;
    for (const ValueOption &o : valueOptions)
      if (!strcmp(arg, o.name))
        option = &o;
    // An unknown option counts as a file name. "-unknown a b" thus gives three names and ends in
    // the usage text.
    if (!option) {
      positional << QString::fromLocal8Bit(arg);
      continue;
    }
    if (i + 1 >= argc) {
      fputs(option->missing, stderr);
      return 1;
    }
    // The next argument is taken whatever it looks like, even with a leading dash. Numbers are
    // read with base 0, so 0x10 is 16 and 010 is 8.
    const char *value = argv[++i];
    if (!strcmp(arg, "-irq-table"))
      irqTable = value;
    else if (!strcmp(arg, "-irq-start"))
      irqStart = strtoul(value, nullptr, 0);
    else if (!strcmp(arg, "-ignore-name"))
      ignoreName = value;
    else if (!strcmp(arg, "-nvic"))
      nvicBits = strtoul(value, nullptr, 0);
    else if (!strcmp(arg, "-include"))
      include = value;
    else
      includeMacros = value;
  }
  if (positional.size() != 2)
    return usage();
  const QString input = positional[0], output = positional[1];
  // The output replaces its file: the description itself would be lost.
  for (const QString &written : {output, irqTable ? QString::fromLocal8Bit(irqTable) + ".vec" : QString()})
    if (isSameFile(input, written)) {
      // This runs before anything is read or written. The vector table is compared under its full
      // name with .vec added, because that is the file opened at the end.
      fprintf(stderr, "error: the output file %s is the input file; it is left as it is\n",
              QFile::encodeName(written).constData());
      return 1;
    }

  SVDFile document;
  // The table must exist before the read, as the reader fills in the interrupt names. It has slots
  // 0 to 255, and an interrupt numbered 256 gets no entry.
  if (nvicBits || irqTable)
    document.allocateInterrupts(256);

  bool read;
  // Starts as the input and is changed by a reader that fails on another file, such as an instance
  // file named in an RDT description.
  QString failed = input;
  // With several format options the first in this chain wins: TCF before DDF before RDT, whatever
  // their order on the command line.
  if (tcf)
    read = RegisterDescriptionReaders::readTCF(document, input, failed);
  else if (ddf)
    read = RegisterDescriptionReaders::readDDF(document, input, failed);
  else if (rdt)
    read = RegisterDescriptionReaders::readRDT(document, input, failed);
  else
    read = document.load(input, (sizesInBytes ? SVDFile::SizesInBytes : 0) |
                                  (ignoreDescription ? SVDFile::IgnoreDescriptions : 0),
                         ignoreName);
  if (!read) {
    fprintf(stderr, "error: read of %s failed: %s\n", QFile::encodeName(failed).constData(),
            readFailure(document).toUtf8().constData());
    return 1;
  }

  // A read can succeed and still give no root, for example a TCF file without the expected
  // elements. The steps below then do nothing and only the document type is saved.
  MemoryMapElement *top = document.rootElement();
  if (nvicBits && top) {
    for (MemoryMapElement *child = top->firstElementChild(); child; child = child->nextElementSibling())
      if (child->name() == QLatin1String("NVIC")) {
        // The child is unlinked before it is deleted, and the loop must end here because its step
        // would read the deleted element. Only a direct child of the root is looked for.
        top->removeChild(child);
        delete child;
        break;
      }
    // A start past the table is limited to the slot count, which also keeps the cast to int in
    // range: 1000 with 256 slots becomes 256.
    const int first = irqStart < unsigned(document.interruptCount()) ? int(irqStart) : document.interruptCount();
    document.addNvic(int(nvicBits), first, !ignoreDescription);
  }
  // Done after the NVIC group is added, so the include element comes last under the root. Macros
  // given without -include have no effect.
  if (include && top) {
    MemoryMapElement *e = static_cast<MemoryMapElement *>(document.createElement(xmlStringCopy("include")));
    e->setText("filename", QString::fromLocal8Bit(include));
    if (includeMacros)
      e->setText("macros", QString::fromLocal8Bit(includeMacros));
    e->setText("no_root", "1");
    top->appendChild(e);
  }

  // The output is a register-definition file of the memory-map format.
  delete[] document.doctype;
  // The document type must be an array from new[], since the old one is released with delete[].
  document.doctype = xmlStringCopy("Register_Definition_File");
  // The map is written before the vector table, so a failure below leaves a finished map behind.
  if (!document.saveFile(output, 2, 0))
    return fail("error: write of %s failed\n", output);

  if (irqTable) {
    const QString vectorPath = QString::fromLocal8Bit(irqTable) + ".vec";
    FILE *vec = fopen(QFile::encodeName(vectorPath).constData(), "w");
    if (!vec)
      return fail("error: write of %s failed\n", vectorPath);
    // The highest slot is included: 16 to 37 gives 22 lines. A start above it gives an empty file.
    for (unsigned long slot = irqStart; slot <= unsigned(document.highestInterrupt); ++slot) {
      // The reference keeps the temporary string alive for the whole iteration.
      const QString &name = slot < unsigned(document.interruptCount()) ? document.interruptNames[slot] : QString();
      if (name.isEmpty())
        fputs("ISR_RESERVED\n", vec);
      else
        fprintf(vec, "ISR_HANDLER %s_IRQHandler\n", name.toUtf8().constData());
    }
    // Buffered text may only reach the disk here, so a full disk can first show up in this result.
    if (fclose(vec) != 0)
      return fail("error: write of %s failed\n", vectorPath);
  }
  return 0;
}
