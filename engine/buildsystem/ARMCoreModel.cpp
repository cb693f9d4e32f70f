#include "ARMCoreModel.h"

#include "ARMArchitecture.h"
#include <QStringBuilder>

namespace {

const char *const kArchitectures[] = {"unknownArchitecture", "v4T", "v5TE", "v6", "v6T2", "v6M", "v7M",
                                      "v7EM", "v7R", "v7A", "v8M_Baseline", "v8M_Mainline"};

struct CoreRow
{
  const char *name;
  int architecture;
};

const CoreRow kCores[] = {
  {"unknownCoreType", unknownArchitecture},
  {"ARM7TDMI", v4T}, {"ARM7TDMI-S", v4T}, {"ARM720T", v4T}, {"ARM920T", v4T},
  {"ARM946E-S", v5TE}, {"ARM966E-S", v5TE}, {"ARM968E-S", v5TE}, {"ARM926EJ-S", v5TE},
  {"ARM1136J-S", v6}, {"ARM1136JF-S", v6}, {"ARM1176JZ-S", v6}, {"ARM1176JZF-S", v6},
  {"Cortex-M0", v6M}, {"Cortex-M0+", v6M}, {"Cortex-M1", v6M}, {"Cortex-M3", v7M},
  {"Cortex-M4", v7EM}, {"Cortex-M7", v7EM}, {"Cortex-R4", v7R}, {"Cortex-R4F", v7R},
  {"Cortex-R5", v7R}, {"Cortex-A5", v7A}, {"Cortex-A7", v7A}, {"Cortex-A8", v7A},
  {"Cortex-A9", v7A}, {"v8M_Baseline", v8M_Baseline}, {"v8M_Mainline", v8M_Mainline},
  {"XScale", v5TE}};

static_assert(sizeof kCores / sizeof kCores[0] == ARMCoreModel::coreCount + 1, "one row per core");

} // namespace

int ARMCoreModel::architectureFromName(const QString &name)
{
  for (int i = 1; i <= v8M_Mainline; ++i)
    if (name == QLatin1String(kArchitectures[i]))
      return i;
  return 0;
}

QString ARMCoreModel::architectureName(int architecture)
{
  if (architecture < 0 || architecture > v8M_Mainline)
    return QStringLiteral("error");
  return QString::fromLatin1(kArchitectures[architecture]);
}

int ARMCoreModel::coreFromName(const QString &name)
{
  for (int i = 1; i <= coreCount; ++i)
    if (name == QLatin1String(kCores[i].name))
      return i == ARM968E_S ? int(ARM966E_S) : i;
  return 0;
}

QString ARMCoreModel::coreName(int core)
{
  if (core < 0 || core > coreCount)
    return QStringLiteral("error");
  return QString::fromLatin1(kCores[core].name);
}

int ARMCoreModel::coreArchitecture(int core)
{
  if (core < 1 || core > coreCount)
    return 0;
  return kCores[core].architecture;
}

bool ARMCoreModel::isMProfileCore(int core)
{
  return (core >= CortexM0 && core <= CortexM7) || core == v8MBaselineCore || core == v8MMainlineCore;
}

bool ARMCoreModel::isMProfileArchitecture(int architecture)
{
  return ::isMProfileArchitecture(architecture);
}

bool ARMCoreModel::coreHasDcc(int core)
{
  return !isMProfileCore(core) && core != XScale;
}

int ARMCoreModel::cortexMCoreKind(int core)
{
  switch (core) {
  case CortexM3: return 3;
  case CortexM4: return 4;
  case CortexM7: return 7;
  case v8MMainlineCore: return 4;
  default: return 0;
  }
}

QString ARMCoreModel::makeAbsolutePath(const QString &path, const QString &directory)
{
  if (path.startsWith(QLatin1Char('/')))
    return path;
  return directory % QLatin1Char('/') % path;
}
