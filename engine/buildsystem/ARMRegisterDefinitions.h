#pragma once

#include <QMap>
#include <QString>

#include <tuple>

class SVDFile;

// The register descriptions read from CMSIS-SVD files for the debugger,
// completed with the Cortex-M core peripherals a device file lacks (NVIC,
// SysTick, SCB and, with an FPU, the FPU).  Documents are cached by the
// normalised path together with the core kind and the FPU flag, since both
// change what is added, and reloaded when the file or one it names changes.
// The cache owns the documents.
class ARMRegisterDefinitions
{
public:
  ARMRegisterDefinitions() = default;
  ~ARMRegisterDefinitions();
  ARMRegisterDefinitions(const ARMRegisterDefinitions &) = delete;
  ARMRegisterDefinitions &operator=(const ARMRegisterDefinitions &) = delete;

  // Whether a register-definition file of a type ("SVD", "Default" or
  // "Memory Map") is read as an SVD file: "SVD" always, "Default" when the
  // file name's complete extension is "svd" in any letter case.
  static bool isSvdFile(const QString &type, const QString &fileName);

  // The completed document, or null when the file cannot be read or is
  // not valid (nothing is cached then).  coreKind is 0, 3, 4 or 7.
  SVDFile *load(const QString &path, int coreKind, bool hasFpu);

  int size() const { return int(cache_.size()); }

private:
  using Key = std::tuple<QString, int, bool>;
  QMap<Key, SVDFile *> cache_;
};
