#pragma once

#include "HIOInterface.h"

// A byte pipe with time-outs: the base of every concrete link (serial,
// socket, USB, HID, FTDI).
class HDataLink : public HIOInterface
{
public:
  HDataLink() = default;
  ~HDataLink() override;

  // Discards data buffered in the link; nothing in the base.
  virtual void flush();
  // Stores both time-outs, in milliseconds.
  virtual void setTimeouts(int readMs, int writeMs);
  // Sets both time-outs to ms.
  virtual void setTimeout(int ms);

  // The same operation as flush, by the name the adapter layer uses;
  // links override flush.
  void purge() { flush(); }

  int getReadTimeout() const { return readTimeout; }
  int getWriteTimeout() const { return writeTimeout; }

protected:
  // The links that wait bound both their reads and their writes by
  // readTimeout; writeTimeout is stored only.
  int readTimeout = 1000;
  int writeTimeout = 1000;
};
