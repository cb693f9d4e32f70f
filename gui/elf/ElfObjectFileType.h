#pragma once
// ELF object and executable files: opened as text in the read-only ELF
// editor (the opener is the main window's).

#include "FileTypes.h"

#include <functional>

class ElfObjectFileType : public FileType
{
public:
  // Operation flags of the file-type handler: 2 open, 0x10 run.
  enum Operation { Open = 2, Run = 0x10 };
  using Opener = std::function<bool(const QString &path)>;

  ElfObjectFileType(const QString &name, Opener opener, int operations = Open);
  ~ElfObjectFileType() override;
  int operations() const { return operations_; }
  int defaultOperation() const { return Open; }
  bool open(const QString &path) const { return opener_ && opener_(path); }

protected:
  int operations_;

private:
  Opener opener_;
};

class ElfExecutableFileType : public ElfObjectFileType
{
public:
  explicit ElfExecutableFileType(Opener opener);
};
