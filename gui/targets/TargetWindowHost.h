#pragma once

#include "LoadAddressDialog.h"

#include <QString>

#include <cstdint>

class LoadFileInterface;
class TargetInterface;

// What the Targets window asks of the main window: the one connected
// target, connecting and disconnecting, the debug state, the target log and
// the memory views to refresh after a change of target memory.
class TargetWindowHost
{
public:
  virtual ~TargetWindowHost() = default;
  // The main window's target (connected or not), null when none.
  virtual TargetInterface *currentTarget() = 0;
  // Connects the target (null: disconnects the current one).
  virtual void connectTargetInterface(TargetInterface *target) = 0;
  // A debug session is running or stopped.
  virtual bool isDebugging() = 0;
  virtual void showTargetLog(bool clear) { (void)clear; }
  virtual void invalidateMemoryWindows() {}
  virtual bool hasActiveProject() { return false; }
  // The active project's output file in the current build configuration;
  // empty without an active project or configuration.
  virtual QString activeProjectOutputFile() { return QString(); }
  // Downloads a load file to the connected target, or verifies it (true:
  // no differences).
  virtual void downloadLoadFile(LoadFileInterface *file, const QString &path) { (void)file, (void)path; }
  virtual bool verifyLoadFile(LoadFileInterface *file, const QString &path)
  {
    (void)file, (void)path;
    return false;
  }
  // The address of a load file that does not place itself: the main
  // window asks the user; false when none is given.
  virtual bool loadAddress(uint32_t &address) { return LoadAddressDialog::ask(nullptr, address); }
  // The device chosen on the JTAG chain: its type (the device table's
  // numbering) and the chain padding around it, kept by the active project.
  virtual void setJTAGPadding(int deviceType, int preIR, int postIR, int preDR, int postDR)
  {
    (void)deviceType, (void)preIR, (void)postIR, (void)preDR, (void)postDR;
  }
};
