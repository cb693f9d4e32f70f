// Architecture ids of the ARM instruction set, shared with the project
// system, and the questions asked of them.
#ifndef MORVALEN_ARMARCHITECTURE_H
#define MORVALEN_ARMARCHITECTURE_H

enum ARMArchitecture
{
  unknownArchitecture = 0, // decodes everything
  v4T = 1,
  v5TE = 2,
  v6 = 3,
  v6T2 = 4,
  v6M = 5,
  v7M = 6,
  v7EM = 7,
  v7R = 8,
  v7A = 9,
  v8M_Baseline = 10,
  v8M_Mainline = 11
};

// Core type of the XScale, which prints its DSP coprocessor specially.
enum { ARMCoreTypeXScale = 28 };

// M-profile architectures execute Thumb only.
inline bool isMProfileArchitecture(int architecture)
{
  return architecture == v6M || architecture == v7M || architecture == v7EM ||
         architecture == v8M_Baseline || architecture == v8M_Mainline;
}

// False for the Thumb-only M profiles, true for every other architecture.
inline bool isARMStateArchitecture(int architecture)
{
  return !isMProfileArchitecture(architecture);
}

// The name of an architecture id ("v7M"), or "unknownArchitecture".
const char *architectureName(int architecture);
// The id of an architecture name, 0 when the name is not known.
int architectureFromName(const char *name);

#endif
