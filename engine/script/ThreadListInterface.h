#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The list that a thread-listing script fills: the Threads window.  Rows are
// numbered from 1 in the order they were added; 0 means no row.
class ThreadListInterface
{
public:
  virtual ~ThreadListInterface() = default;
  // The most rows the list shows.
  virtual int rowLimit() const = 0;
  virtual void clearRows() = 0;
  // A top-level row whose first column is the text; its number.
  virtual int addQueueRow(const QString &text) = 0;
  // A row under parent (0: at top level) with the column texts and the
  // values stored with it; its number.
  virtual int addThreadRow(int parent, const QStringList &columns, const QList<uint32_t> &values) = 0;
  virtual void addColumn(const QString &title) = 0;
  virtual void setSortByNumber(const QString &title) = 0;
};
