#pragma once
// A load file (binary, hex, S-record and the other load-file types) shown
// disassembled in a read-only code editor.  The file is read through the
// load-file factory, a binary placed at the project's
// "external_load_address", and each section turned into listing lines by
// the disassembler the main window installs.  Each instruction's address
// goes to the margin (the editor's address table); the text keeps the
// opcode and the instruction.

#include "DisassemblyCodeEdit2.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class LoadFileFactory;
class ProjectElement;

class LoadFileDisassemblyCodeEdit : public DisassemblyCodeEdit2
{
  Q_OBJECT
public:
  // Appends the listing lines of one section: (project, configuration,
  // address, size, bytes, lines), each line the instruction's address in
  // eight hexadecimal digits, two blanks, the opcode and the instruction.
  typedef std::function<void(ProjectElement *, const QString &, uint32_t, uint32_t, const unsigned char *,
                             QStringList &)>
      Disassembler;
  // The project value of a property name for the node and configuration.
  typedef std::function<QString(ProjectElement *, const QString &, const QString &)> PropertyReader;

  static void setDisassembler(Disassembler disassembler);
  static void setLoadFileFactory(LoadFileFactory *factory);
  static void setPropertyReader(PropertyReader reader);

  // The load-file type's open operation: the open view of the path brought
  // forward, else a new view loaded with its errors reported.
  static LoadFileDisassemblyCodeEdit *open(const QString &path, const QString &typeName, ProjectElement *node,
                                           const QString &configuration, QWidget *parent = nullptr);
  static LoadFileDisassemblyCodeEdit *findOpen(const QString &path);

  LoadFileDisassemblyCodeEdit(const QString &path, const QString &typeName, ProjectElement *node,
                              const QString &configuration, QWidget *parent = nullptr);
  ~LoadFileDisassemblyCodeEdit() override;

  const QString &path() const { return path_; }
  // Reads and disassembles the file again; false when it failed (reported
  // in a message box only when asked).
  bool reload(bool reportErrors);
  const QString &lastError() const { return lastError_; }

private:
  void list(const QStringList &lines);

  QString path_;
  QString typeName_;
  ProjectElement *node_;
  QString configuration_;
  QString lastError_;
};
