#include "ArgParse.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// Words split from option files and texts: options keep pointers to them, so
// they stay for the life of the program.
std::deque<std::unique_ptr<char[]>> &wordStore()
{
  static std::deque<std::unique_ptr<char[]>> store;
  return store;
}

const char *keepWord(const char *start, size_t length)
{
  std::unique_ptr<char[]> word(new char[length + 1]);
  memcpy(word.get(), start, length);
  word[length] = 0;
  wordStore().push_back(std::move(word));
  return wordStore().back().get();
}

// Blanks and tabs both separate words.
bool isBlank(char c)
{
  return c == ' ' || c == '\t';
}

bool isLineEnd(const char *p)
{
  // "\r\n" ends a line as "\n" does, so option files written with either
  // line end read the same.
  return *p == 0 || *p == '\n' || (*p == '\r' && (p[1] == '\n' || p[1] == 0));
}
} // namespace

ErrorChannel::ErrorChannel(const std::string &name, std::ostream &out) : programName(name), stream(&out) {}

ArgParse::ArgParse(ErrorChannel &channel) : errors(&channel) {}

ArgParse::~ArgParse() = default;

std::ostream &ArgParse::errorStream()
{
  ++errors->errorCount;
  *errors->stream << errors->programName << ": error: ";
  return *errors->stream;
}

void ArgParse::addOption(const char *name, int kind, int pass, Handler handler)
{
  Option option;
  option.kind = kind;
  option.useHandler = handler != nullptr;
  option.handler = handler;
  option.pass = pass;
  options[name] = option;
}

void ArgParse::addOption(const char *name, int kind, int pass, const char **valueTarget, bool *flagTarget)
{
  Option option;
  option.kind = kind;
  option.valueTarget = valueTarget;
  option.flagTarget = flagTarget;
  option.pass = pass;
  options[name] = option;
}

void ArgParse::apply(const char *name, const Option &option, const char *argument, int pass)
{
  if (option.pass != pass)
    return;
  if (option.useHandler)
  {
    (this->*option.handler)(name, argument);
    return;
  }
  if (option.flagTarget)
    *option.flagTarget = true;
  if (option.valueTarget)
    *option.valueTarget = argument;
}

void ArgParse::parse(int count, const char **words, int pass)
{
  for (int i = 0; i < count; ++i)
  {
    const char *word = words[i];
    if (!word)
      continue;
    auto found = options.find(word);
    if (found != options.end())
    {
      const Option &option = found->second;
      const char *argument = nullptr;
      if (option.kind == NextWord)
      {
        if (i + 1 >= count)
        {
          errorStream() << "expected argument for option " << word << std::endl;
          return;
        }
        argument = words[++i];
      }
      else if (option.kind == Joined)
        argument = word + strlen(found->first);
      apply(found->first, option, argument, pass);
      continue;
    }
    bool matched = false;
    for (const auto &entry : options)
    {
      const size_t length = strlen(entry.first);
      if (entry.second.kind == Joined && strncmp(word, entry.first, length) == 0)
      {
        apply(entry.first, entry.second, word + length, pass);
        matched = true;
        break;
      }
    }
    if (matched)
      continue;
    if (word[0] == '@')
      readIndirectFile(word + 1, pass);
    else if (word[0] == '-')
      errorStream() << "unrecognised option " << word << std::endl;
    else if (pass == 1)
      argument(word);
  }
}

void ArgParse::readIndirectFile(const char *fileName, int pass)
{
  if (depth >= maximumDepth)
  {
    errorStream() << "too many indirect files" << std::endl;
    return;
  }
  if (depth == 0)
  {
    // The bounds hold for each indirect file named outside any file.
    wordsFromFiles = 0;
    filesRead = 0;
    boundReported = false;
  }
  if (wordsFromFiles >= maximumFileWords || filesRead >= maximumFiles)
  {
    if (!boundReported)
    {
      if (filesRead >= maximumFiles)
        errorStream() << "too many indirect files read (more than " << maximumFiles << ", at " << fileName << ")"
                      << std::endl;
      else
        errorStream() << "too many words in indirect files (more than " << maximumFileWords << ", at " << fileName
                      << ")" << std::endl;
    }
    boundReported = true;
    return;
  }
  FILE *file = fopen(fileName, "r");
  if (!file)
  {
    const int code = errno;
    errorStream() << "can't open indirect file " << fileName << ": " << strerror(code) << std::endl;
    return;
  }
  // A file that names itself, directly or through others, is read once.
  struct stat status;
  std::pair<unsigned long long, unsigned long long> identity(0, 0);
  if (fstat(fileno(file), &status) == 0)
  {
    // A directory opens for reading but reads as nothing: say so rather than
    // go on as if it held no options.
    if (S_ISDIR(status.st_mode))
    {
      errorStream() << "can't open indirect file " << fileName << ": " << strerror(EISDIR) << std::endl;
      fclose(file);
      return;
    }
    identity = {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
    for (const auto &open : openFiles)
    {
      if (open == identity)
      {
        errorStream() << "indirect file " << fileName << " is already being read" << std::endl;
        fclose(file);
        return;
      }
    }
  }
  openFiles.push_back(identity);
  ++filesRead;
  ++depth;
  std::vector<const char *> words(maximumWords);
  int lineNumber = 0;
  char *line = nullptr;
  size_t capacity = 0;
  // Lines are read whole, whatever their length.
  ssize_t length;
  while ((length = getline(&line, &capacity, file)) >= 0)
  {
    ++lineNumber;
    // A text of options holds no NUL byte: the file is binary or in a wide
    // encoding, and nothing more of it is taken.
    if (memchr(line, 0, size_t(length)))
    {
      errorStream() << "NUL byte in indirect file " << fileName << "(" << lineNumber << ")" << std::endl;
      break;
    }
    if (line[0] == '#')
      continue;
    const int n = splitWords(fileName, lineNumber, line, words.data(), maximumWords);
    if (n <= 0)
      continue;
    wordsFromFiles += n;
    if (wordsFromFiles > maximumFileWords)
    {
      if (!boundReported)
        errorStream() << "too many words in indirect files (more than " << maximumFileWords << ", at " << fileName
                      << "(" << lineNumber << "))" << std::endl;
      boundReported = true;
      break;
    }
    parse(n, words.data(), pass);
    if (boundReported)
      break;
  }
  // A read that fails part way (an I/O error, a file that is no text stream)
  // must not pass for the end of the options.
  if (ferror(file))
  {
    const int code = errno;
    errorStream() << "can't read indirect file " << fileName << ": " << strerror(code) << std::endl;
  }
  free(line);
  fclose(file);
  openFiles.pop_back();
  --depth;
}

void ArgParse::parseString(const char *text, int pass)
{
  std::vector<const char *> words(maximumWords);
  const int n = splitWords(nullptr, 0, text ? text : "", words.data(), maximumWords);
  if (n > 0)
    parse(n, words.data(), pass);
}

int ArgParse::splitWords(const char *fileName, int lineNumber, const char *text, const char **words, int capacity)
{
  // The words are found first and kept only when the whole line is sound.
  std::vector<std::pair<const char *, size_t>> found;
  const char *p = text;
  for (;;)
  {
    while (isBlank(*p))
      ++p;
    if (isLineEnd(p))
      break;
    const char *start;
    size_t length;
    if (*p == '"')
    {
      start = ++p;
      while (*p && *p != '"' && *p != '\n')
        ++p;
      if (*p != '"')
      {
        if (fileName)
          errorStream() << "unterminated string in indirect file " << fileName << "(" << lineNumber << ")"
                        << std::endl;
        else
          errorStream() << "unterminated string in command line" << std::endl;
        return 0;
      }
      length = size_t(p - start);
      ++p;
    }
    else
    {
      start = p;
      while (!isBlank(*p) && !isLineEnd(p))
        ++p;
      length = size_t(p - start);
    }
    if (int(found.size()) >= capacity)
    {
      if (fileName)
        errorStream() << "too many words in indirect file " << fileName << "(" << lineNumber << ")" << std::endl;
      else
        errorStream() << "too many words in command line" << std::endl;
      return 0;
    }
    found.emplace_back(start, length);
  }
  for (size_t i = 0; i < found.size(); ++i)
    words[i] = keepWord(found[i].first, found[i].second);
  return int(found.size());
}
