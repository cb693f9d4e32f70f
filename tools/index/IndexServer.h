#pragma once

#include "ClangDLL.h"
#include "IndexBlock.h"

#include <QByteArray>

// Carries out the requests found in the shared block with the in-process
// bridge and writes the replies back.  Every read and write stays inside the
// block: a request that runs past its end is refused (status word 1, empty
// reply), a reply that would pass it is cut at the last whole record (status
// word 2, the count covers only the records written).
class IndexServer
{
public:
  IndexServer(ClangDLL &bridge, unsigned char *block, int size);

  // Serves the request in the block; false after terminate.
  bool serve();

private:
  ClangCursor cursor(int offset) const;
  void setCursor(int offset, const ClangCursor &c);
  bool readUnsavedFiles(IndexBlock::Reader &reader, uint32_t count, QList<ClangUnsavedFile> &files);
  void refuse();
  void finish(IndexBlock::Writer &writer, uint32_t count);

  ClangDLL &bridge;
  unsigned char *block;
  const unsigned char *end;
};
