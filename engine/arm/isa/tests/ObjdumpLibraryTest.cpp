// Every instruction of every newlib, libstdc++ and libgcc multilib of the toolchain,
// compared with arm-none-eabi-objdump -d through the same normaliser and list
// of intended differences as the assembled corpora.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "ObjdumpReference.h"
#include "ShellWord.h"
#include "TestDisassembler.h"

namespace {

const char kLibraryRoot[] = "/usr/lib/arm-none-eabi/newlib";
// The compiler's own libraries: one directory per compiler version.
const char kCompilerRoot[] = "/usr/lib/gcc/arm-none-eabi";

// The architecture a multilib directory is built for, by its path below the
// library root.
int architectureOf(const std::string &directory)
{
  struct Prefix
  {
    const char *path;
    int architecture;
  };
  // Longest prefixes first.
  static const Prefix prefixes[] = {
    {"thumb/v8.1-m.main", v8M_Mainline}, {"thumb/v8-m.main", v8M_Mainline}, {"thumb/v8-m.base", v8M_Baseline},
    {"thumb/v8-a", unknownArchitecture}, {"thumb/v7e-m", v7EM},           {"thumb/v7-m", v7M},
    {"thumb/v7-r", v7R},                 {"thumb/v7-a", v7A},             {"thumb/v7ve", v7A},
    {"thumb/v7", v7A},                   {"thumb/v6-m", v6M},             {"thumb/nofp", v4T},
    {"arm/v5te", v5TE},                  {"", v4T},
  };
  for (const Prefix &p : prefixes)
    if (directory.compare(0, strlen(p.path), p.path) == 0)
      return p.architecture;
  return v4T;
}

// The code libraries below the root: lib*.a, without the debug copies
// (libg*.a hold the same code as libc*.a).
// With only, the files of that name alone.
void findLibraries(const std::string &root, const std::string &relative, std::vector<std::string> &out,
                   const char *only = nullptr)
{
  DIR *dir = opendir((root + "/" + relative).c_str());
  if (!dir)
    return;
  std::vector<std::string> names;
  while (dirent *entry = readdir(dir))
    names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    if (name == "." || name == "..")
      continue;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (stat((root + "/" + path).c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      findLibraries(root, path, out, only);
    else if (only ? name == only
                  : name.size() > 5 && name.compare(0, 3, "lib") == 0 && name.compare(name.size() - 2, 2, ".a") == 0 &&
                      name.compare(0, 4, "libg") != 0)
      out.push_back(path);
  }
}

// A library to compare: its path, and its multilib directory below its root.
struct Library
{
  std::string path;
  std::string relative;
};

void PrintTo(const Library &library, std::ostream *stream) { *stream << library.path; }

std::vector<Library> libraries()
{
  std::vector<Library> out;
  std::vector<std::string> found;
  findLibraries(kLibraryRoot, "", found);
  for (const std::string &relative : found)
    out.push_back({std::string(kLibraryRoot) + "/" + relative, relative});
  // libgcc.a of every multilib of every installed compiler version.
  if (DIR *dir = opendir(kCompilerRoot)) {
    std::vector<std::string> versions;
    while (dirent *entry = readdir(dir))
      if (entry->d_name[0] != '.')
        versions.push_back(entry->d_name);
    closedir(dir);
    std::sort(versions.begin(), versions.end());
    for (const std::string &version : versions) {
      const std::string root = std::string(kCompilerRoot) + "/" + version;
      found.clear();
      findLibraries(root, "", found, "libgcc.a");
      for (const std::string &relative : found)
        out.push_back({root + "/" + relative, relative});
    }
  }
  return out;
}

struct Verdict
{
  bool agreed = false;
  bool listed = false;
};

class ObjdumpLibrary : public ::testing::TestWithParam<Library>
{
};

TEST_P(ObjdumpLibrary, AgreesWithObjdump)
{
  const std::string relative = GetParam().relative;
  const std::string &path = GetParam().path;
  const int architecture = architectureOf(relative);
  ASSERT_FALSE(std::string(ARMISA_OBJDUMP).empty()) << "arm-none-eabi-objdump is needed for this test";
  const std::string output = objdumpref::run(simtest::shellWord(ARMISA_OBJDUMP) + " -d " + simtest::shellWord(path));
  ASSERT_FALSE(output.empty()) << "arm-none-eabi-objdump gave no output for " << path;
  static const std::vector<objdumpref::Difference> differences =
    objdumpref::readDifferences(std::string(MORVALEN_TEST_DATA) + "/objdump_differences.txt");

  // The lines in the order objdump printed them, ARM and Thumb alike; a new
  // object file starts where the address goes back.
  const std::vector<objdumpref::Line> rows = objdumpref::parseMixed(output);
  ASSERT_GT(rows.size(), 10u) << path;

  TestDisassembler d(architecture);
  // The comparison of one pair of texts is the same wherever it occurs.
  std::unordered_map<std::string, Verdict> seen;
  std::map<std::string, int> unlistedTexts;
  long agreed = 0, listed = 0, unlisted = 0;
  uint32_t lastAddress = 0;
  for (const objdumpref::Line &line : rows) {
    if (line.address < lastAddress || line.address == 0)
      d.resetState();
    lastAddress = line.address;
    std::string ours;
    if (line.arm) {
      ours = d.arm(line.halves[0], line.address);
    } else {
      ours = d.thumb(line.halves[0], line.address);
      const int firstPending = d.lastPending;
      if (line.count == 2) {
        const bool blPair = architecture == v4T || architecture == v5TE;
        if (!blPair && firstPending != 1) {
          ++unlisted;
          ++unlistedTexts["length: objdump 32-bit, ours 16-bit: " + line.text];
          d.resetState();
          continue;
        }
        ours = d.thumb(line.halves[1], line.address + 2);
      } else if (firstPending) {
        ++unlisted;
        ++unlistedTexts["length: objdump 16-bit, ours 32-bit: " + line.text];
        d.resetState();
        continue;
      }
    }
    std::string key = ours;
    key += '\t';
    key += line.text;
    key += '\t';
    key += line.comment;

    auto found = seen.find(key);
    if (found == seen.end()) {
      Verdict v;
      const std::string a = objdumpref::normalise(ours, false);
      const std::string b = objdumpref::normalise(line.text, true);
      v.agreed = a == b;
      if (!v.agreed)
        for (const std::string &alt : objdumpref::alternatives(line))
          v.agreed = v.agreed || alt == a;
      if (!v.agreed && line.arm)
        v.agreed = objdumpref::singleRegisterPairForm(a) == b;
      // A call or branch through a relocation: objdump names the symbol's
      // address (0 when it is undefined) from the relocation, where the
      // unrelocated offset leads back to the instruction itself.
      if (!v.agreed && a[0] == 'b') {
        const size_t space = a.find(' ');
        v.agreed = space != std::string::npos && b.compare(0, space + 1, a, 0, space + 1) == 0 &&
                   a.substr(space + 1) == std::to_string(line.address) &&
                   b.find_first_not_of("0123456789", space + 1) == std::string::npos;
      }
      // Both undefined: objdump says so in its comment alone.
      if (!v.agreed && b.empty() && a == "undefined opcode")
        v.agreed = line.comment.find("UNDEFINED") != std::string::npos;
      v.listed = !v.agreed && !objdumpref::listedReason(differences, a, b).empty();
      found = seen.emplace(key, v).first;
      if (!v.agreed && !v.listed) {
        std::ostringstream text;
        text << std::hex;
        for (int i = 0; i < line.count; ++i)
          text << line.halves[i] << ' ';
        text << "ours \"" << a << "\" objdump \"" << b << "\"";
        unlistedTexts[text.str()] = 0;
        found->second.listed = false;
      }
    }
    if (found->second.agreed) {
      ++agreed;
    } else if (found->second.listed) {
      ++listed;
    } else {
      ++unlisted;
    }
  }
  std::ostringstream report;
  // Each kind of difference (a pair of mnemonics) with its count and two
  // examples.
  std::map<std::string, std::vector<std::string>> kinds;
  for (const auto &entry : unlistedTexts) {
    const size_t ours = entry.first.find("ours \"");
    const size_t theirs = entry.first.find("objdump \"");
    std::string kind = entry.first;
    if (ours != std::string::npos && theirs != std::string::npos) {
      const std::string a = entry.first.substr(ours + 6, entry.first.find_first_of(" \"", ours + 6) - ours - 6);
      const std::string b = entry.first.substr(theirs + 9, entry.first.find_first_of(" \"", theirs + 9) - theirs - 9);
      kind = a + " / " + b;
    }
    kinds[kind].push_back(entry.first);
  }
  for (const auto &kind : kinds) {
    report << kind.second.size() << " x " << kind.first << '\n';
    for (size_t i = 0; i < kind.second.size() && i < 2; ++i)
      report << "    " << kind.second[i] << '\n';
  }
  EXPECT_EQ(unlisted, 0) << relative << " (" << architectureName(architecture) << "): " << agreed << " agree, "
                         << listed << " listed\n"
                         << report.str();
  EXPECT_GT(agreed, listed) << relative;
}

INSTANTIATE_TEST_SUITE_P(Multilibs, ObjdumpLibrary, ::testing::ValuesIn(libraries()),
                         [](const ::testing::TestParamInfo<Library> &info) {
                           // Named by the path below the toolchain's library folders.
                           std::string path = info.param.path;
                           for (const char *root : {kLibraryRoot, kCompilerRoot})
                             if (path.compare(0, strlen(root), root) == 0)
                               path = path.substr(strlen(root) + 1);
                           std::string name;
                           for (char c : path)
                             name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

} // namespace
