/*
 * The constructor walks the nested length-prefixed records of the ".ARM.attributes" section,
 * gathers raw tag values, then turns them into an architecture id and, where possible, a core id.
 * The query methods work from those stored results alone. A malformed length or an unterminated
 * text ends the constructor before the translation step, so the architecture stays unknown even if
 * some raw values were already stored.
 */
#include "ElfBuildAttributes.h"

#include "ARMArchitecture.h"
#include "ARMCoreModel.h"
#include "ElfFile.h"
#include "ElfSection.h"

#include <cstring>

namespace {

// Tags of the "aeabi" attributes used here.
enum
{
  TagFile = 1,
  TagCPURawName = 4,
  TagCPUName = 5,
  TagCPUArch = 6,
  TagCPUArchProfile = 7,
  TagARMISAUse = 8,
  TagFPArch = 10,
  TagCompatibility = 32,
  TagAlsoCompatibleWith = 65,
  TagConformance = 67
};

// Tags whose value is a NUL-terminated text; the others are ULEB128
// numbers (and Tag_compatibility a number and then a text).
bool isTextTag(uint32_t tag)
{
  // Above 32 the parity of a tag tells its format, so unfamiliar tags can be stepped over too: 67
  // is a text, 66 a number. Tag 32 itself gives false here, and the caller handles its mixed
  // value.
  return tag == TagCPURawName || tag == TagCPUName || tag == TagAlsoCompatibleWith || tag == TagConformance ||
         (tag > 32 && tag % 2 == 1 && tag != TagAlsoCompatibleWith);
}

// The order of M-profile architectures by what they execute, and of the
// others; 0 for none.
int mRank(int architecture)
{
  switch (architecture) {
  case v6M: return 1;
  case v8M_Baseline: return 2;
  case v7M: return 3;
  case v7EM: return 4;
  case v8M_Mainline: return 5;
  default: return 0;
  }
}

// v7R and v7A share a rank, so neither is refused for the other.
int armRank(int architecture)
{
  switch (architecture) {
  case v4T: return 1;
  case v5TE: return 2;
  case v6: return 3;
  case v6T2: return 4;
  case v7R:
  case v7A: return 5;
  default: return 0;
  }
}

} // namespace

ElfBuildAttributes::ElfBuildAttributes(const ElfFile &file)
{
  ElfSection *section = file.sectionByName(QStringLiteral(".ARM.attributes"));
  if (!section || !section->contents() || section->contentSize() < 1)
    return;
  const unsigned char *p = section->contents();
  const unsigned char *end = p + section->contentSize();
  if (*p++ != 'A')
    return;
  while (end - p >= 4) {
    const uint32_t length = file.read32(p);
    // The length counts its own four bytes, so a smaller value is malformed, and zero would keep
    // the loop from advancing.
    if (length < 4 || length > uint32_t(end - p))
      return;
    const unsigned char *subsectionEnd = p + length;
    const unsigned char *q = p + 4;
    const unsigned char *nul = static_cast<const unsigned char *>(std::memchr(q, 0, size_t(subsectionEnd - q)));
    if (!nul)
      return;
    const bool aeabi = std::strcmp(reinterpret_cast<const char *>(q), "aeabi") == 0;
    q = nul + 1;
    // Five bytes are the smallest scope header, one for the tag and four for the size. Subsections
    // of other vendors are skipped whole.
    while (aeabi && subsectionEnd - q >= 5) {
      const uint32_t tag = *q++;
      const uint32_t size = file.read32(q);
      // The size counts from the tag byte, which q has already passed; hence the + 1 here and the
      // - 1 for scopeEnd. A size of 5 is a scope with no attributes.
      if (size < 5 || size > uint32_t(subsectionEnd - q + 1))
        return;
      const unsigned char *scopeEnd = q - 1 + size;
      q += 4;
      if (tag == TagFile) {
        while (q < scopeEnd) {
          const uint32_t attribute = ElfFile::readULEB128(q, scopeEnd);
          // The number must be consumed first, so that q stands at the text that follows it.
          if (attribute == TagCompatibility)
            ElfFile::readULEB128(q, scopeEnd);
          if (isTextTag(attribute) || attribute == TagCompatibility) {
            const unsigned char *textEnd =
                static_cast<const unsigned char *>(std::memchr(q, 0, size_t(scopeEnd - q)));
            if (!textEnd)
              return;
            if (attribute == TagCPUName)
              cpuName = QString::fromLatin1(reinterpret_cast<const char *>(q));
            q = textEnd + 1;
            continue;
          }
          // The value is read even for tags not used below, since the next tag starts right after
          // it.
          const uint32_t value = ElfFile::readULEB128(q, scopeEnd);
          if (attribute == TagCPUArch)
            cpuArch = int(value);
          else if (attribute == TagCPUArchProfile)
            profile = int(value);
          else if (attribute == TagARMISAUse)
            armState = value != 0;
          else if (attribute == TagFPArch)
            fpArch = int(value);
        }
      }
      // Scopes other than the file's are stepped over here without being read.
      q = scopeEnd;
    }
    p = subsectionEnd;
  }

  // The case values are also the indexes of names[] in architectureText(). Several fold onto one
  // id, such as 3 to 5 onto v5TE; 0, 1 and unlisted values leave the id 0, which means unknown.
  switch (cpuArch) {
  case 2: architectureId = v4T; break;
  case 3:
  case 4:
  case 5: architectureId = v5TE; break;
  case 6:
  case 7:
  case 9: architectureId = v6; break;
  case 8: architectureId = v6T2; break;
  case 10: architectureId = profile == 'M' ? v7M : profile == 'R' ? v7R : v7A; break;
  case 11:
  case 12: architectureId = v6M; break;
  case 13: architectureId = v7EM; break;
  case 14: architectureId = v7A; break;
  case 15: architectureId = v7R; break;
  case 16: architectureId = v8M_Baseline; break;
  case 17: architectureId = v8M_Mainline; break;
  default: break;
  }
  haveArchitecture = architectureId != 0;
  // Core ids are tried upwards from 1, as 0 stands for no core; the name "error" marks the end of
  // the list.
  for (int core = 1;; ++core) {
    const QString name = ARMCoreModel::coreName(core);
    if (name == QLatin1String("error"))
      break;
    if (!cpuName.isEmpty() && name.compare(cpuName, Qt::CaseInsensitive) == 0) {
      coreId = core;
      break;
    }
  }
  // A core of another architecture than the attributes' is not taken.
  if (coreId && ARMCoreModel::coreArchitecture(coreId) != architectureId)
    coreId = 0;
  // gcc names the architecture, not the core ("7E-M" for -mcpu=cortex-m7).
  // Of the ARMv7E-M cores only the Cortex-M7 has an FPv5 unit (Tag_FP_arch
  // 7 or 8): its double precision and rounding instructions need that core.
  if (!coreId && architectureId == v7EM && (fpArch == 7 || fpArch == 8))
    coreId = ARMCoreModel::CortexM7;
}

QString ElfBuildAttributes::architectureText() const
{
  static const char *const names[] = {"pre-v4", "v4",   "v4T",  "v5T", "v5TE", "v5TEJ", "v6",   "v6KZ", "v6T2",
                                      "v6K",    "v7",   "v6-M", "v6S-M", "v7E-M", "v8-A", "v8-R", "v8-M.baseline",
                                      "v8-M.mainline"};
  // The bounds check also catches the initial -1 of a file without the tag.
  QString text = cpuArch >= 0 && cpuArch < int(sizeof names / sizeof names[0])
                     ? QStringLiteral("ARM") + QLatin1String(names[cpuArch])
                     : QStringLiteral("an unknown architecture");
  // Entry 10 is plain "v7", so the profile letter is added: 'A' gives "ARMv7-A", while profile 0
  // leaves "ARMv7".
  if (cpuArch == 10 && profile)
    text += QLatin1Char('-') + QChar(profile == 'S' ? 'M' : profile);
  return text;
}

QString ElfBuildAttributes::whyNotRunnableOn(int target) const
{
  // An empty text here means that nothing is known against the target; known() tells this from a
  // real match.
  if (!haveArchitecture || target == 0)
    return QString();
  const bool targetM = isMProfileArchitecture(target);
  const bool fileM = isMProfileArchitecture(architectureId);
  if (targetM && (!fileM || armState))
    return QStringLiteral("it holds ARM-state code");
  if (!targetM && fileM)
    return QStringLiteral("it is built for an M-profile core");
  // Both ranks come from the same family, as mixed pairs have returned above. A v7EM file on a v7M
  // target compares 4 with 3 and is refused; the reverse passes.
  const int have = targetM ? mRank(target) : armRank(target);
  const int need = fileM ? mRank(architectureId) : armRank(architectureId);
  if (need > have)
    return QStringLiteral("it needs a later architecture");
  return QString();
}
