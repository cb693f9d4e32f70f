#pragma once

#include <QFile>

namespace QTx
{
// A file whose opening for writing first asks (through the file-layer
// message hooks) before it replaces an existing file or creates a missing
// directory.  Opening for reading never asks.
class QCheckedFile : public QFile
{
public:
  explicit QCheckedFile(const QString &name);
  ~QCheckedFile() override;

  bool open(OpenMode mode) override;
  using QFile::open;
};
} // namespace QTx
