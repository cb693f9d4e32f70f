#pragma once

#include <QList>
#include <QString>

#include <functional>

class LoadFileList;
class LoadFileSections;
class LoadFileSectionInterface;
class TargetInterface;
class TargetMemoryInterface;

// The memory commands a connected target offers for a project, and their
// execution over the project's load files.  An identifier holds the index of
// the memory in the target's list of names in its low eight bits and the
// operations above them: erase, verify, program, lock, unlock.
namespace ProjectMemoryCommands
{
enum Operation
{
  Erase = 0x100,
  Verify = 0x200,
  Write = 0x400,
  Program = Erase | Verify | Write, // the "Program " command
  Lock = 0x800,
  Unlock = 0x1000
};

struct Command
{
  QString title;  // the memory name, shown above the memory's first command
  QString text;   // "Program ", "Erase ", ... + the memory name
  int identifier; // operations | memory index
};

// For each memory of the target in order: "Program", then "Erase", "Verify",
// "Lock", "Unlock" as far as the memory supports them.  Each memory is
// selected while its commands are collected; the default memory is selected
// again afterwards.  Empty for a target without memory names.
QList<Command> commands(TargetInterface *target);

// The memory name an identifier stands for (empty when out of range).
QString memoryName(TargetInterface *target, int identifier);

// What the execution asks of the user.
struct Questions
{
  // Verify was the only operation and found no difference.
  std::function<void()> verifyComplete;
  // Verify found differences: true to compare them.
  std::function<bool()> compareDifferences;
  // The comparison: the file's sections beside the ones read back.
  std::function<void(const QList<LoadFileSectionInterface *> &fileSections, LoadFileSections &readBack,
                     TargetMemoryInterface *memory)>
      showDifferences;
};

// Runs the identifier's operations on the target for each file of the list
// (sorted by address first), in the order unlock, erase, program, verify,
// lock per file.  The programming session is closed and the default memory
// selected again also when an operation throws.
void run(TargetInterface *target, int identifier, LoadFileList &files, const Questions &questions);
} // namespace ProjectMemoryCommands
