// Parses and writes a generated 20 MB XML file through the system's XML
// document model and prints the times beside `xmllint --noout` on the same
// file.  Run on demand: bench_xml [size in MB] [work directory]

#include "XMLDocument.h"
#include "XMLElement.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A document shaped like the system's description files: registers with
// attributes and nested fields, some text, comments and references.
std::string generate(size_t bytes)
{
  std::string s;
  s.reserve(bytes + 4096);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Register_Definition_File>\n<device name=\"Bench\">\n";
  unsigned n = 0;
  while (s.size() < bytes) {
    char line[512];
    snprintf(line, sizeof line,
             "  <group name=\"PERIPHERAL%u\" start=\"0x%08x\" description=\"Peripheral &amp; its registers &lt;%u&gt;\">\n",
             n, 0x40000000u + n * 0x400u, n);
    s += line;
    for (unsigned r = 0; r < 8; ++r) {
      snprintf(line, sizeof line,
               "    <register name=\"REG%u_%u\" start=\"+0x%x\" size=\"4\" access=\"Read/Write\" reset_value=\"0x%08x\">\n",
               n, r, r * 4, n * 2654435761u);
      s += line;
      for (unsigned f = 0; f < 4; ++f) {
        snprintf(line, sizeof line,
                 "      <field name=\"F%u\" start=\"%u\" size=\"%u\" description=\"Field %u of register %u\"/>\n", f,
                 f * 8, 8, f, r);
        s += line;
      }
      s += "      <!-- generated -->\n      <note>Text with an entity &#x41; and a reference &#66;.</note>\n";
      s += "    </register>\n";
    }
    s += "  </group>\n";
    ++n;
  }
  s += "</device>\n";
  return s;
}

double runXmllint(const std::string &path)
{
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("xmllint", "xmllint", "--noout", path.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  double t = secondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return t;
}

} // namespace

int main(int argc, char **argv)
{
  size_t megabytes = argc > 1 ? size_t(atoi(argv[1])) : 20;
  std::string dir = argc > 2 ? argv[2] : "/tmp";
  std::string path = dir + "/bench_xml_" + std::to_string(getpid()) + ".xml";
  std::string out = dir + "/bench_xml_" + std::to_string(getpid()) + ".out.xml";

  std::string text = generate(megabytes * 1024 * 1024);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    fprintf(stderr, "error: can't write %s\n", path.c_str());
    return 1;
  }
  printf("input: %s, %.1f MB\n", path.c_str(), double(text.size()) / (1024 * 1024));

  const int rounds = 3;
  double best[4] = {1e9, 1e9, 1e9, 1e9};
  for (int round = 0; round < rounds; ++round) {
    {
      XMLDocument doc(false);
      auto start = Clock::now();
      if (!doc.load(path.c_str()) || !doc.root) {
        fprintf(stderr, "error: %s\n", doc.errorText);
        return 1;
      }
      best[0] = std::min(best[0], secondsSince(start));
    }
    XMLDocument doc(true);
    auto start = Clock::now();
    if (!doc.load(path.c_str()) || !doc.root) {
      fprintf(stderr, "error: %s\n", doc.errorText);
      return 1;
    }
    best[1] = std::min(best[1], secondsSince(start));
    start = Clock::now();
    if (!doc.save(out.c_str(), 0)) {
      fprintf(stderr, "error: %s\n", doc.errorText);
      return 1;
    }
    best[2] = std::min(best[2], secondsSince(start));
    double lint = runXmllint(path);
    if (lint < 0) {
      fprintf(stderr, "error: xmllint --noout failed or is not installed\n");
      return 1;
    }
    best[3] = std::min(best[3], lint);
  }
  printf("best of %d rounds\n", rounds);
  printf("  Morvalen load + parse (elements only)     %8.3f s\n", best[0]);
  printf("  Morvalen load + parse (with text)         %8.3f s\n", best[1]);
  printf("  Morvalen write                            %8.3f s\n", best[2]);
  printf("  Morvalen parse (with text) + write        %8.3f s\n", best[1] + best[2]);
  printf("  xmllint --noout                           %8.3f s\n", best[3]);
  unlink(path.c_str());
  unlink(out.c_str());
  return 0;
}
