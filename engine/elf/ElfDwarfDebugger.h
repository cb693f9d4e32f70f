#pragma once

#include "SarnelDebugger.h"

#include "Path.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class DwarfDebuggingInformationEntry;
class ElfDwarfDebuggerDwarfExpressionEvaluator;
class ElfDwarfFile;
class ElfDwarfFrame;
class ObjectFileInterface;
class VarInfo;

// The debugger of programs known through their ELF images and DWARF
// information: it keeps the loaded program files and answers the symbol,
// source and variable questions of the debugger interface from them.  It
// knows no processor: frames, run control, registers and breakpoints are
// the derived debugger's, which also makes the evaluator and opens the
// files.
class ElfDwarfDebugger : public SarnelDebugger
{
public:
  // Kinds of variable list.
  enum VariableKind { Autos = 0, Locals = 1, Globals = 2 };

  // With functionsFromGlobals a global symbol of any type in an executable
  // section also counts as a function in the address lookups.
  ElfDwarfDebugger(TargetInterface *target, void *context, bool functionsFromGlobals);
  // Frees the lists, not the files: the derived debugger unloads them first.
  ~ElfDwarfDebugger() override;

  // Around every variable list, evaluation and assignment (also one that
  // fails), so the processor's debugger can prepare and release what the
  // evaluator reads.
  virtual void evaluationStarting() = 0;
  virtual void evaluationFinished() = 0;
  // What the evaluator's binding asks of the frame it is bound to.
  virtual uint32_t frameRegister(ElfDwarfFrame *frame, uint32_t number) = 0;
  virtual uint32_t frameProgramCounter(ElfDwarfFrame *frame) = 0;
  virtual uint32_t frameStackPointer(ElfDwarfFrame *frame) = 0;
  virtual uint32_t frameAddress(ElfDwarfFrame *frame) = 0;
  // Program files (through the shared file cache) and their summaries.
  virtual ElfDwarfFile *openLoadFile(const QString &path, bool loadDebugInformation) = 0;
  virtual void closeLoadFile(ElfDwarfFile *file) = 0;
  virtual ObjectFileInterface *newSymbolInformation(ElfDwarfFile *file) = 0;
  virtual void releaseSymbolInformation(ObjectFileInterface *information) = 0;

  // The loaded file of that path; with an empty path the first one.
  ElfDwarfFile *findLoadFile(const QString &path) const;
  // The first of the loaded files; null when none is loaded.
  ElfDwarfFile *firstLoadFile() const { return findLoadFile(QString()); }
  // The only loaded file whatever the address, else the first whose
  // address map holds the address; null when none.
  ElfDwarfFile *loadFileAt(uint32_t address) const;

  // Where an address lies in the source.
  struct Position
  {
    ElfDwarfFile *file = nullptr;
    QString function;    // "Class::name", "unknown" for a function without one
    QString returnType;  // "void" without one
    Path sourceFile;
    int line = -1;
    uint32_t first = noAddress;  // the statement's first and last address
    uint32_t last = noAddress;
  };
  // False (line -1) when no loaded file or line answers.
  bool positionOf(uint32_t address, Position &position) const;

  // The entries a variable list of that kind collects at the frame's pc, in
  // listing order; locals and autos need a function holding the pc.
  std::vector<DwarfDebuggingInformationEntry *> variableEntries(VariableKind kind, ElfDwarfFile *file,
                                                                uint32_t pc) const;

  const std::vector<ElfDwarfFile *> &loadedFileList() const { return files; }
  void setEvaluator(ElfDwarfDebuggerDwarfExpressionEvaluator *e) { evaluator = e; }
  ElfDwarfDebuggerDwarfExpressionEvaluator *dwarfEvaluator() const { return evaluator; }
  bool functionsFromGlobals() const { return fromGlobals; }

  bool functionAt(uint32_t address, QString &name, uint32_t &start) override;
  bool dataSymbolAt(uint32_t address, QString &name, uint32_t &start) override;
  QStringList loadedFiles() override;
  QStringList sourceFiles(const QString &programFile) override;
  void linesWithCode(const QString &programFile, const QString &sourceFile, std::vector<int> &lines) override;
  QStringList symbolNames(const QString &programFile, bool functionsOnly) override;
  ObjectFileInterface *symbolInformation(const QString &programFile) override;
  uint32_t addressOfLine(const QString &programFile, const QString &sourceFile, int line) override;
  int lineOfAddress(uint32_t address, QString &programFile, QString &sourceFile) override;
  void globals(Frame *frame, VariableListBuilder *builder) override;
  void locals(Frame *frame, VariableListBuilder *builder) override;
  void autos(Frame *frame, VariableListBuilder *builder) override;
  void arguments(Frame *frame, VariableListBuilder *builder) override;
  bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression,
                    VariableListBuilder *builder) override;
  bool evaluate(const EvaluationContext &context, const QString &expression, ExpressionValue &value) override;
  void assignExpression(const EvaluationContext &context, const QString &expression,
                        const ExpressionValue &value) override;
  bool loadSymbols(const QString &path, bool loadDebugInformation) override;
  void unloadSymbols(const QString &path) override;
  bool readImage(uint32_t address, bool halfword, uint32_t &value) override;
  bool lineStartingAt(uint32_t address, QString &sourceFile, int &line) override;
  QString symbolAt(uint32_t address) override;

private:
  void listVariables(VariableKind kind, Frame *frame, VariableListBuilder *builder);
  bool evaluateText(const EvaluationContext &context, const QString &expression, ExpressionValue &value);

  std::vector<ElfDwarfFile *> files;
  struct SymbolInformationRecord
  {
    ElfDwarfFile *file;
    ObjectFileInterface *information;
  };
  std::vector<SymbolInformationRecord> symbolInformationList;
  ElfDwarfDebuggerDwarfExpressionEvaluator *evaluator = nullptr;
  bool fromGlobals;
};
