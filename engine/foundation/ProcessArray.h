#pragma once

class Process;

// A fixed-capacity set of processes watched together by pollProcesses().
// Entries may be null; the processes are not owned.
class ProcessArray
{
public:
  explicit ProcessArray(int capacity);
  ~ProcessArray();
  ProcessArray(const ProcessArray &) = delete;
  ProcessArray &operator=(const ProcessArray &) = delete;

  // Stores the process in the next free place; false when the set is full.
  bool add(Process *process);
  int count() const { return used; }
  int capacity() const { return size; }
  Process *at(int index) const;

private:
  Process **entries;
  int size;
  int used = 0;
};
