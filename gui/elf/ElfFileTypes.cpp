/*
 * Turns two extension lists into registered file types, kind strings and dialog filters. A local
 * lambda handles one list at a time, and the fixed library entries go in between, so kinds and
 * filters both run object, library, executable.
 */
#include "ElfFileTypes.h"

#include "FileTypes.h"

namespace ElfFileTypes
{
Setup registerTypes(FileTypeRegistry &registry, FileFilters *filterTable, const QString &objectExtensions,
                    const QString &executableExtensions, const ElfObjectFileType::Opener &opener)
{
  Setup setup;
  // For "elf;axf" and "Executable Files" this answers "Executable Files|elf;axf" and leaves
  // "*.elf;*.axf" in patterns; empty parts of the list are skipped.
  auto each = [&](const QString &extensions, const QString &kindName, bool executable, QString &patterns) {
    QString kinds = kindName + QLatin1Char('|');
    bool first = true;
    for (const QString &e : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      if (executable)
        registry.registerFileType(e, new ElfExecutableFileType(opener));
      else
        registry.registerFileType(e, new ElfObjectFileType(QStringLiteral("ELF Object File"), opener));
      if (!first) {
        kinds += QLatin1Char(';');
        patterns += QLatin1Char(';');
      }
      first = false;
      kinds += e;
      patterns += QStringLiteral("*.") + e;
    }
    return kinds;
  };
  QString objectPatterns, executablePatterns;
  // The call fills objectPatterns as a side effect, so the filter that uses it must be built
  // afterwards.
  setup.kinds << each(objectExtensions, QStringLiteral("Object Files"), false, objectPatterns);
  setup.filters << QStringLiteral("Elf Object Files (") + objectPatterns + QLatin1Char(')');
  setup.kinds << QStringLiteral("Elf Library Files|a");
  setup.filters << QStringLiteral("Library Files (*.a)");
  setup.kinds << each(executableExtensions, QStringLiteral("Executable Files"), true, executablePatterns);
  setup.filters << QStringLiteral("Elf Executable Files (") + executablePatterns + QLatin1Char(')');
  setup.executablePatterns = executablePatterns;
  // The kinds name each extension in the file dialogs and the explorer.
  if (filterTable)
    for (const QString &k : setup.kinds)
      filterTable->add(k);
  return setup;
}
}
