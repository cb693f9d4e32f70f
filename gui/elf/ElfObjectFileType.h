#pragma once
// ELF object and executable files: opened as text in the read-only ELF
// editor (the opener is the main window's).

#include "FileTypes.h"

#include <functional>

class ElfObjectFileType : public FileType
{
public:
  // Operation flags of the file-type handler: 2 open, 0x10 run.
  enum Operation { Open = FileType::Disassemble, Run = FileType::Run };
  using Opener = std::function<bool(const QString &path)>;

  ElfObjectFileType(const QString &name, Opener opener, int operations = Open);
  ~ElfObjectFileType() override;
  bool open(const QString &path) const { return opener_ && opener_(path); }
  // The ELF editor shows the file's sections and disassembly.
  bool disassemble(const Path &path, ProjectElement *element) override;

private:
  Opener opener_;
};

class ElfExecutableFileType : public ElfObjectFileType
{
public:
  explicit ElfExecutableFileType(Opener opener);
  void setName(const QString &name) { name_ = name; }
  void addOperations(int bits) { operations_ |= bits; }
};
