/*
 * Runs a disassembler command, cuts its output into instruction lines and rewrites texts so that
 * two spellings of one instruction compare equal as strings. A caller passes the output of run to
 * parse or parseMixed, then puts its own text and each line's text through normalise. Where the
 * results differ, alternatives and singleRegisterPairForm offer further accepted spellings, and
 * listedReason looks the pair up in the list loaded by readDifferences. The rewriting is a chain
 * of small text passes whose order matters, since later passes rely on the case, blanks and
 * register names left by earlier ones.
 */
#include "ObjdumpReference.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace objdumpref {

// popen hands the command to a shell, so paths in it must already be quoted by the caller. Only
// standard output is collected, and an empty result is what callers test for.
std::string run(const std::string &command)
{
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

namespace {
// An empty string counts as not hexadecimal, so a row without an address or an encoding is not
// read as the number 0.
bool isHex(const std::string &s)
{
  if (s.empty())
    return false;
  for (char c : s)
    if (!std::isxdigit((unsigned char)c))
      return false;
  return true;
}
} // namespace

std::vector<Line> parse(const std::string &output, bool arm)
{
  return parseLines(output, arm ? 1 : 0);
}

std::vector<Line> parseMixed(const std::string &output)
{
  return parseLines(output, 2);
}

// Keeps a row only if it has a hexadecimal address, a colon with a tab, an encoding and another
// tab. Section titles, symbol labels and blank lines lack these and drop out. In the sample row
// below, the address becomes 4, the single word e59f2004 marks an ARM line, the text is "ldr", a
// tab and "r2, [pc, #4]", and the comment is "10 <x>".
std::vector<Line> parseLines(const std::string &output, int kind)
{
  std::vector<Line> lines;
  std::istringstream in(output);
  std::string row;
  while (std::getline(in, row)) {
    // "   4:\te59f2004 \tldr\tr2, [pc, #4]\t@ 10 <x>"
    const size_t colon = row.find(":\t");
    if (colon == std::string::npos)
      continue;
    const std::string addressText = row.substr(0, colon);
    size_t first = addressText.find_first_not_of(' ');
    if (first == std::string::npos || !isHex(addressText.substr(first)))
      continue;
    const size_t tab = row.find('\t', colon + 2);
    if (tab == std::string::npos)
      continue;
    std::string bytes = row.substr(colon + 2, tab - colon - 2);
    // The padding after the encoding has to go first, because the length of this string decides
    // between ARM and Thumb below.
    while (!bytes.empty() && bytes.back() == ' ')
      bytes.pop_back();
    Line line;
    line.address = (uint32_t)std::strtoul(addressText.c_str() + first, nullptr, 16);
    std::istringstream words(bytes);
    std::string word;
    while (words >> word && line.count < 2) {
      if (!isHex(word))
        break;
      line.halves[line.count++] = (uint32_t)std::strtoul(word.c_str(), nullptr, 16);
    }
    if (line.count == 0)
      continue;
    // An ARM word prints as eight digits, Thumb as one or two halfwords.
    line.arm = bytes.size() == 8 && line.count == 1;
    if (kind == 1 && !line.arm)
      continue;
    // A Thumb encoding is four digits, or nine characters for two halfwords with a blank between
    // them. Other lengths, such as single data bytes, are not instructions.
    if (kind != 1 && !line.arm && bytes.size() != 4 && bytes.size() != 9)
      continue;
    if (kind == 0 && line.arm)
      continue;
    std::string rest = row.substr(tab + 1);
    const size_t at = rest.find("\t@ ");
    const size_t semicolon = rest.find("\t; ");
    // npos is the largest size_t, so min picks the marker that is present, or the earlier one if
    // both are, and stays npos if there is neither.
    size_t cut = std::min(at, semicolon);
    if (cut != std::string::npos) {
      line.comment = rest.substr(cut + 3);
      rest = rest.substr(0, cut);
    }
    // Literal pools and other data inside code sections are printed as these directives and have
    // no instruction to compare.
    if (rest.compare(0, 5, ".word") == 0 || rest.compare(0, 5, ".inst") == 0 || rest.compare(0, 6, ".short") == 0)
      continue;
    line.text = rest;
    lines.push_back(line);
  }
  return lines;
}

namespace {

// A run of tabs and blanks is only remembered, and written as one blank when another character
// follows. Leading and trailing blanks therefore vanish, and the tab after the mnemonic becomes
// the blank by which later passes find the operands.
std::string lowerAndSpaces(const std::string &text)
{
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == '\t' || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty())
      out += ' ';
    blank = false;
    out += (char)std::tolower((unsigned char)c);
  }
  return out;
}

// Drops " <symbol+0x12>" annotations.
std::string dropSymbols(const std::string &text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' && i > 0 && text[i - 1] == ' ') {
      const size_t end = text.find('>', i);
      if (end != std::string::npos) {
        // The blank before the "<" has already been copied, so it is taken back: "bl 10 <x+0x4>"
        // becomes "bl 10". That leaves the number at the end of the text, where numbers expects a
        // bare branch target.
        out.pop_back();
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}


// One blank after every comma outside braces.
std::string commaSpacing(const std::string &text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ',' && i + 1 < text.size() && text[i + 1] != ' ')
      out += ' ';
  }
  return out;
}

// objdump's names of r9 to r12: sb, sl, fp, ip.
std::string registerAliases(const std::string &text)
{
  static const char *const kAliases[][2] = {{"sl", "r10"}, {"fp", "r11"}, {"ip", "r12"}, {"sb", "r9"}};
  std::string out;
  size_t i = 0;
  const size_t operands = text.find(' ');
  while (i < text.size()) {
    bool replaced = false;
    // Only whole words after the mnemonic are replaced: the neighbours on both sides must not be
    // letters or digits. "ldr sl, [fp, #4]" becomes "ldr r10, [r11, #4]".
    if (operands != std::string::npos && i > operands && i + 1 < text.size() && !std::isalnum((unsigned char)text[i - 1])) {
      for (const auto &alias : kAliases) {
        if (text.compare(i, 2, alias[0]) == 0 && (i + 2 == text.size() || !std::isalnum((unsigned char)text[i + 2]))) {
          out += alias[1];
          i += 2;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced)
      out += text[i++];
  }
  return out;
}

// objdump writes coprocessor operands as "15, 0, r0, cr1, cr0, {0}"; ours
// are "p15, 0, r0, c1, c0" (a zero opc2 left out).
std::string coprocessorForm(const std::string &text)
{
  const size_t blank = text.find(' ');
  if (blank == std::string::npos)
    return text;
  const std::string m = text.substr(0, blank);
  // Matched as prefixes, so that condition suffixes and forms such as "mcr2" or "ldcl" are covered
  // too.
  static const char *const kNames[] = {"cdp", "mcr", "mrc", "mcrr", "mrrc", "ldc", "stc"};
  bool coprocessor = false;
  for (const char *name : kNames)
    if (m.compare(0, std::strlen(name), name) == 0)
      coprocessor = true;
  if (!coprocessor)
    return text;
  std::string rest = text.substr(blank + 1);
  if (!rest.empty() && std::isdigit((unsigned char)rest[0]))
    rest = "p" + rest;
  // Each round removes the "r" of one "cr", so the search ends when no "cr" is left.
  for (size_t p; (p = rest.find("cr")) != std::string::npos;)
    rest.erase(p + 1, 1);
  const bool transfer = m.compare(0, 3, "mcr") == 0 || m.compare(0, 3, "mrc") == 0 || m.compare(0, 3, "cdp") == 0;
  if (transfer) {
    // The braces around the last operand are removed: "mcr 15, 0, r0, cr7, cr10, {5}" ends as "mcr
    // p15, 0, r0, c7, c10, 5". The search for a comma, a blank and a brace relies on commaSpacing
    // having run.
    const size_t open = rest.rfind(", {");
    if (open != std::string::npos && rest.back() == '}')
      rest = rest.substr(0, open) + ", " + rest.substr(open + 3, rest.size() - open - 4);
    // Only the single-register transfers lose a final ", 0". The "rr" test keeps mcrr and mrrc
    // out, and cdp keeps its zero.
    if ((m.compare(0, 3, "mcr") == 0 || m.compare(0, 3, "mrc") == 0) && m.find("rr") == std::string::npos &&
        rest.size() > 3 && rest.compare(rest.size() - 3, 3, ", 0") == 0)
      rest.erase(rest.size() - 3);
  }
  return m + " " + rest;
}

// "cpsr_fc" and "cpsr_cf" alike: the field letters sorted.
std::string psrFields(const std::string &text)
{
  std::string s = text;
  for (const char *psr : {"cpsr_", "spsr_"}) {
    const size_t p = s.find(psr);
    if (p == std::string::npos)
      continue;
    size_t e = p + 5;
    while (e < s.size() && std::isalpha((unsigned char)s[e]))
      ++e;
    // The mask is a set of letters, so sorting gives one spelling for any order: "cpsr_fc" and
    // "cpsr_cf" both end as "cpsr_cf".
    std::string letters = s.substr(p + 5, e - p - 5);
    std::sort(letters.begin(), letters.end());
    s = s.substr(0, p + 5) + letters + s.substr(e);
  }
  return s;
}

// Reads a register name at position i and sets end to one past it. What follows a numbered
// register is not checked, so the caller must compare end with the place where the name should
// stop. On false the three outputs are left untouched and must not be read.
bool isRegisterStart(const std::string &s, size_t i, char &kind, unsigned &number, size_t &end)
{
  if (i >= s.size())
    return false;
  // The core registers with names of their own.
  static const char *const kNamed[3] = {"sp", "lr", "pc"};
  for (unsigned k = 0; k < 3; ++k) {
    if (s.compare(i, 2, kNamed[k]) == 0 && (i + 2 == s.size() || !std::isalnum((unsigned char)s[i + 2]))) {
      kind = 'r';
      // sp, lr and pc count as r13, r14 and r15, so they can be the ends of a range as well.
      number = 13 + k;
      end = i + 2;
      return true;
    }
  }
  const char k = s[i];
  if (k != 'r' && k != 'd' && k != 's' && k != 'q')
    return false;
  size_t j = i + 1;
  unsigned n = 0;
  if (j >= s.size() || !std::isdigit((unsigned char)s[j]))
    return false;
  while (j < s.size() && std::isdigit((unsigned char)s[j]))
    n = n * 10 + (unsigned)(s[j++] - '0');
  kind = k;
  number = n;
  end = j;
  return true;
}

// "{r0-r3}" becomes "{r0,r1,r2,r3}", "{ d0, d1 }" becomes "{d0,d1}".
std::string expandLists(const std::string &text)
{
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      out += text[i++];
      continue;
    }
    const size_t close = text.find('}', i);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    std::string inner = text.substr(i + 1, close - i - 1);
    std::string items;
    std::stringstream parts(inner);
    std::string part;
    bool firstItem = true;
    while (std::getline(parts, part, ',')) {
      std::string p;
      for (char c : part)
        if (c != ' ')
          p += c;
      if (p.empty())
        continue;
      char k1, k2;
      unsigned a, b;
      size_t e1, e2;
      // "d2[]-d3[]": an all-lanes range.
      std::string lanes;
      // The lane marks are taken out so that both ends parse as plain registers, then put back on
      // each register of the range: "d2[]-d3[]" is read as "d2-d3" and written as "d2[],d3[]".
      if (p.size() > 2 && p.compare(p.size() - 2, 2, "[]") == 0 && p.find("[]-") != std::string::npos) {
        lanes = "[]";
        std::string q;
        for (size_t at = 0; at < p.size(); ++at)
          if (!(p[at] == '[' && at + 1 < p.size() && p[at + 1] == ']'))
            q += p[at];
          else
            ++at;
        p = q;
      }
      const size_t dash = p.find('-');
      // The order of the tests matters: k1, a and e1, and then k2, b and e2, hold values only once
      // their isRegisterStart call has succeeded. Both names must fill their side of the dash
      // exactly and be of one kind. A descending range or one of more than 32 registers is copied
      // as it stands.
      if (dash != std::string::npos && isRegisterStart(p, 0, k1, a, e1) && e1 == dash &&
          isRegisterStart(p, dash + 1, k2, b, e2) && e2 == p.size() && k1 == k2 && b >= a && b - a < 32) {
        for (unsigned r = a; r <= b; ++r) {
          if (!firstItem)
            items += ',';
          firstItem = false;
          // Registers 13 to 15 get their names back, because a list that spells them out keeps
          // "sp", "lr" and "pc". "r12-lr" gives "r12,sp,lr".
          if (k1 == 'r' && r >= 13 && r <= 15)
            items += r == 13 ? "sp" : r == 14 ? "lr" : "pc";
          else
            items += k1 + std::to_string(r) + lanes;
        }
        continue;
      }
      if (!firstItem)
        items += ',';
      firstItem = false;
      items += p;
    }
    out += '{' + items + '}';
    i = close + 1;
  }
  return out;
}

// Numbers to decimal; "#" and a "+" sign dropped.  Bare hexadecimal operands
// of branches count as hexadecimal on objdump's side.
std::string numbers(const std::string &text, bool fromObjdump)
{
  std::string mnemonic = text.substr(0, text.find(' '));
  // Mnemonics whose last operand may be an address. bic, bfi, bfc and bkpt also start with "b" but
  // take ordinary operands, so they are excluded.
  const bool branch = !mnemonic.empty() &&
                      (mnemonic[0] == 'b' || mnemonic.compare(0, 2, "cb") == 0 || mnemonic.compare(0, 3, "adr") == 0) &&
                      mnemonic.compare(0, 3, "bic") != 0 && mnemonic.compare(0, 3, "bfi") != 0 &&
                      mnemonic.compare(0, 3, "bfc") != 0 && mnemonic.compare(0, 4, "bkpt") != 0;
  std::string out;
  size_t i = 0;
  const size_t operandsStart = text.find(' ');
  while (i < text.size()) {
    const char c = text[i];
    const bool atTokenStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '#' || text[i - 1] == ',' ||
                              text[i - 1] == '[' || text[i - 1] == '-' || text[i - 1] == '{' || text[i - 1] == '+';
    if (c == '#') {
      ++i;
      continue;
    }
    if (c == '+' && i + 1 < text.size() && std::isxdigit((unsigned char)text[i + 1]) && i > 0 &&
        (text[i - 1] == '#' || text[i - 1] == ' ')) {
      ++i;
      continue;
    }
    // A target counts as bare only if everything from here to the end is hexadecimal digits and a
    // blank stands before it. "cbz r0, 1c" ends in 28, while the "r0" before it is left alone.
    const bool bareTarget = fromObjdump && branch && operandsStart != std::string::npos && i > operandsStart &&
                            atTokenStart && std::isxdigit((unsigned char)c) &&
                            text.find_first_not_of("0123456789abcdef", i) == std::string::npos &&
                            (i == 0 || text[i - 1] == ' ');
    if (bareTarget) {
      uint64_t value = 0;
      for (size_t j = i; j < text.size(); ++j)
        value = value * 16 + (uint64_t)std::stoi(std::string(1, text[j]), nullptr, 16);
      // Targets from 0x80000000 up are written as negative 32-bit values: "b fffffffe" becomes "b
      // -2".
      if (value >= 0x80000000ull && value <= 0xFFFFFFFFull)
        out += "-" + std::to_string(0x100000000ull - value);
      else
        out += std::to_string(value);
      break;
    }
    // Digits inside a name such as "r12" do not start a token, so register numbers are copied
    // unchanged.
    if (atTokenStart && operandsStart != std::string::npos && i > operandsStart && std::isdigit((unsigned char)c)) {
      size_t j = i;
      uint64_t value = 0;
      bool ok = true;
      if (c == '0' && i + 1 < text.size() && text[i + 1] == 'x') {
        j = i + 2;
        while (j < text.size() && std::isxdigit((unsigned char)text[j])) {
          value = value * 16 + (uint64_t)std::stoi(std::string(1, text[j]), nullptr, 16);
          ++j;
        }
      } else {
        size_t k = i;
        bool hexLetters = false;
        while (k < text.size() && std::isxdigit((unsigned char)text[k])) {
          if (!std::isdigit((unsigned char)text[k]))
            hexLetters = true;
          ++k;
        }
        const bool last = k == text.size();
        if (fromObjdump && branch && last) {
          for (j = i; j < k; ++j)
            value = value * 16 + (uint64_t)std::stoi(std::string(1, text[j]), nullptr, 16);
        } else if (!hexLetters || k == i) {
          for (j = i; j < text.size() && std::isdigit((unsigned char)text[j]); ++j)
            value = value * 10 + (uint64_t)(text[j] - '0');
        } else {
          // Hexadecimal letters without "0x" are ambiguous outside a branch target, so the token
          // is copied character by character.
          ok = false;
        }
      }
      if (ok && (j >= text.size() || !std::isalnum((unsigned char)text[j]) || text[j] == 'x')) {
        // A 32-bit value with the top bit set reads as its negative, as
        // objdump prints such immediates.
        if (value >= 0x80000000ull && value <= 0xFFFFFFFFull) {
          // A minus sign already written would be doubled: "#-2147483648" reaches this point with
          // "-" in out and the value 0x80000000, and must end as "-2147483648".
          if (!out.empty() && out.back() == '-')
            out.pop_back();
          out += "-" + std::to_string(0x100000000ull - value);
        } else {
          out += std::to_string(value);
        }
        i = j;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

} // namespace

// Lower case and single blanks come first because the later passes compare lower-case names and
// split at the first blank. Both sides go through the same passes; fromObjdump changes only how
// numbers reads hexadecimal digits without "0x".
std::string normalise(const std::string &text, bool fromObjdump)
{
  std::string s = lowerAndSpaces(text);
  s = dropSymbols(s);
  s = commaSpacing(s);
  s = registerAliases(s);
  s = coprocessorForm(s);
  s = psrFields(s);
  // objdump marks 16-bit encodings ".n".
  {
    const size_t blank = s.find(' ');
    const std::string m = s.substr(0, blank);
    if (m.size() > 2 && m.compare(m.size() - 2, 2, ".n") == 0)
      s.erase(m.size() - 2, 2);
  }
  // "[r1, +r2]", "[r0, +lr]": the sign of an added register is left out.
  for (const char *plus : {", +r", ", +sp", ", +lr", ", +pc"})
    for (size_t p; (p = s.find(plus)) != std::string::npos;)
      s.erase(p + 2, 1);
  s = expandLists(s);
  // "[r3 :64]" and "[r3,:64]" alike.
  for (size_t p; (p = s.find(" :")) != std::string::npos;)
    s.erase(p, 1);
  // Has to follow the loop above. commaSpacing has turned "[r3,:64]" into "[r3, :64]", and only
  // once that blank is gone do the comma and colon meet, giving "[r3:64]" like the other spelling.
  for (size_t p; (p = s.find(",:")) != std::string::npos;)
    s.erase(p, 1);
  s = numbers(s, fromObjdump);
  // A PC-relative offset printed as a 32-bit two's-complement value.
  const size_t pcAt = s.find("[pc, ");
  if (pcAt != std::string::npos) {
    const size_t start = pcAt + 5;
    size_t end = start;
    while (end < s.size() && std::isdigit((unsigned char)s[end]))
      ++end;
    if (end > start) {
      const unsigned long long v = std::stoull(s.substr(start, end - start));
      if (v >= 0x80000000ull && v <= 0xFFFFFFFFull)
        s = s.substr(0, start) + "-" + std::to_string(0x100000000ull - v) + s.substr(end);
    }
  }
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// The results are already normalised and can be compared directly with our normalised text.
// Without a usable comment the list is empty.
std::vector<std::string> alternatives(const Line &line)
{
  std::vector<std::string> result;
  const std::string comment = lowerAndSpaces(line.comment);
  if (comment.size() > 2 && comment.front() == '(' && comment.find(')') != std::string::npos)
    result.push_back(normalise(comment.substr(1, comment.find(')') - 1), true));
  // "ldrh r2, [pc, #4] @ 0x100c": the operand as the address itself.
  const std::string text = lowerAndSpaces(line.text);
  const size_t open = text.find("[pc");
  if (open != std::string::npos && !comment.empty()) {
    const size_t close = text.find(']', open);
    std::string address = comment.substr(0, comment.find(' '));
    // The address in the comment may lack "0x", which is added so that it is read as hexadecimal.
    // With the text "ldr r2, [pc, #4]" and the comment "10 <x>", the operand becomes 0x10 and the
    // result is "ldr r2, 16".
    if (address.compare(0, 2, "0x") != 0)
      address = "0x" + address;
    if (close != std::string::npos) {
      std::string replaced = text.substr(0, open) + address + text.substr(close + 1);
      if (!replaced.empty() && replaced.back() == '!')
        replaced.pop_back();
      result.push_back(normalise(replaced, false));
    }
  }
  return result;
}

std::string singleRegisterPairForm(const std::string &s)
{
  // The optional second group keeps the status register of the exclusive store: "strexd r1, r2,
  // r3, [r0]" becomes "strexd r1, r2, [r0]". For "ldrd r2, r3, [r0]" the group has to stay empty,
  // as a register must still follow the third group, so r3 is dropped. Text that does not match is
  // returned unchanged.
  static const std::regex pair("^((?:ldr|str)(?:ex)?d\\S*) (r\\d+, )?(r\\d+), r\\d+, (.*)$");
  std::smatch m;
  if (!std::regex_match(s, m, pair))
    return s;
  return m[1].str() + " " + m[2].str() + m[3].str() + ", " + m[4].str();
}

// A file that cannot be opened gives an empty list, so no difference is excused. Rows with fewer
// than two tabs are skipped, and a malformed pattern makes std::regex throw.
std::vector<Difference> readDifferences(const std::string &path)
{
  std::vector<Difference> list;
  std::ifstream in(path);
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#')
      continue;
    const size_t t1 = row.find('\t');
    const size_t t2 = t1 == std::string::npos ? t1 : row.find('\t', t1 + 1);
    if (t2 == std::string::npos)
      continue;
    Difference d;
    // The patterns are tried on normalised text, so they have to be written in that form: lower
    // case, decimal numbers, no "#" and expanded register lists.
    d.ours = std::regex(row.substr(0, t1));
    d.theirs = std::regex(row.substr(t1 + 1, t2 - t1 - 1));
    d.reason = row.substr(t2 + 1);
    list.push_back(d);
  }
  return list;
}

// Both patterns must match their whole text, not just a part of it, and the first matching entry
// wins. Callers take an empty result as not listed, so each entry needs a reason that is not
// empty.
std::string listedReason(const std::vector<Difference> &list, const std::string &ours, const std::string &theirs)
{
  for (const Difference &d : list)
    if (std::regex_match(ours, d.ours) && std::regex_match(theirs, d.theirs))
      return d.reason;
  return std::string();
}

} // namespace objdumpref
