#include "ProjectMemoryCommands.h"

#include "AddressRangeList.h"
#include "HException.h"
#include "LoadFileInterface.h"
#include "LoadFileList.h"
#include "LoadFileSections.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"

#include <QStringList>

namespace ProjectMemoryCommands
{

QList<Command> commands(TargetInterface *target)
{
  QList<Command> list;
  if (!target)
    return list;
  const QStringList names = target->memoryInterfaceNames();
  struct Selection
  {
    TargetInterface *target;
    ~Selection() { target->selectMemoryInterface(QString()); }
  } restore{target};
  for (int index = 0; index < names.size() && index < 0x100; ++index) {
    const QString &name = names.at(index);
    target->selectMemoryInterface(name);
    TargetMemoryInterface *memory = target->selectedMemoryInterface();
    list.append({name, QStringLiteral("Program ") + name, Program + index});
    if (!memory)
      continue;
    if (memory->canErase())
      list.append({name, QStringLiteral("Erase ") + name, Erase + index});
    if (memory->canVerify())
      list.append({name, QStringLiteral("Verify ") + name, Verify + index});
    if (memory->canLock())
      list.append({name, QStringLiteral("Lock ") + name, Lock + index});
    if (memory->canUnlock())
      list.append({name, QStringLiteral("Unlock ") + name, Unlock + index});
  }
  return list;
}

QString memoryName(TargetInterface *target, int identifier)
{
  if (!target)
    return QString();
  const QStringList names = target->memoryInterfaceNames();
  const int index = identifier & 0xFF;
  return index < names.size() ? names.at(index) : QString();
}

void run(TargetInterface *target, int identifier, LoadFileList &files, const Questions &questions)
{
  if (!target)
    throw HException("no target connected");
  const QString name = memoryName(target, identifier);
  const int operations = identifier & ~0xFF;
  bool sessionOpen = false;
  try {
    target->selectMemoryInterface(name);
    target->reset(true, true);
    target->beginMemoryProgramming();
    sessionOpen = true;
    TargetMemoryInterface *memory = target->selectedMemoryInterface();
    const LoadFileInterface *main = nullptr;
    for (const LoadFileList::Entry &entry : files.list())
      if (entry.isMainFile)
        main = entry.file;
    if (!main)
      throw HException("invalid file");
    files.sortByAddress();
    const unsigned total = unsigned(const_cast<LoadFileInterface *>(main)->sections().totalSize());
    AddressRangeList done;
    for (const LoadFileList::Entry &entry : files.list()) {
      const QList<LoadFileSectionInterface *> &sections = entry.file->sections().list();
      target->checkSectionsFit(memory, sections);
      if (operations & Unlock)
        target->unlockSections(memory, sections, total);
      if (operations & Erase)
        target->eraseSections(memory, done, sections, total, false, false, operations != Erase);
      if (operations & Write) {
        target->programSections(memory, done, sections, total, false, false);
        target->flushMemory();
      }
      if (operations & Verify) {
        if (target->verifySections(memory, done, sections, total, false, false)) {
          if (operations == Verify && questions.verifyComplete)
            questions.verifyComplete();
        } else if (questions.compareDifferences && questions.compareDifferences()) {
          LoadFileSections readBack;
          target->uploadSections(memory, sections, total, &readBack, false);
          if (questions.showDifferences)
            questions.showDifferences(sections, readBack, memory);
        }
      }
      if (operations & Lock)
        target->lockSections(memory, sections, total);
    }
    sessionOpen = false;
    target->endMemoryProgramming();
    target->selectMemoryInterface(QString());
  } catch (...) {
    if (sessionOpen)
      target->endMemoryProgramming();
    target->selectMemoryInterface(QString());
    throw;
  }
}

} // namespace ProjectMemoryCommands
