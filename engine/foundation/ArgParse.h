#pragma once

#include <cstring>
#include <map>
#include <utility>
#include <vector>
#include <ostream>
#include <string>

// Where a program's option parser writes its messages, and how many errors
// it has reported.  One per program, made before its parser.
struct ErrorChannel
{
  ErrorChannel(const std::string &programName, std::ostream &stream);

  std::string programName;
  std::ostream *stream;
  int errorCount = 0;
  int warningCount = 0;
  int reserved = 0;
};

// The option parser of every program.  A program derives its parser, fills
// the option table in its constructor and parses its arguments (without the
// program name) in one or more passes.  A word "@file" reads more words from
// that file (at most 100 files deep).  Messages go to errorStream(); the
// parser never ends the program: the program looks at the error count.
class ArgParse
{
public:
  enum Kind
  {
    Flag = 0,     // no argument
    NextWord = 1, // the argument is the next word
    Joined = 2    // the argument follows the option name in the same word
  };
  typedef void (ArgParse::*Handler)(const char *option, const char *argument);

  // The most words one line of an option file (or one text) may hold.
  static constexpr int maximumWords = 256;
  static constexpr int maximumDepth = 100;
  // The most words, and files, that one indirect file named outside any file
  // may bring in, with all the files it names.
  static constexpr long maximumFileWords = 1000000;
  static constexpr long maximumFiles = 10000;

  explicit ArgParse(ErrorChannel &channel);
  virtual ~ArgParse();

  // Each word that is neither an option nor an option file, in pass 1 only.
  virtual void argument(const char *word) = 0;
  // Counts one error, writes "<program>: error: " and returns the stream for
  // the rest of the message.
  virtual std::ostream &errorStream();
  std::ostream &error() { return errorStream(); }

  void parse(int count, const char **words, int pass);
  void parse(int count, char **words, int pass) { parse(count, const_cast<const char **>(words), pass); }
  void readIndirectFile(const char *fileName, int pass);
  void parseString(const char *text, int pass);
  // Splits one line into at most `capacity` words (kept for the life of the
  // program); 0 after an error.
  int splitWords(const char *fileName, int lineNumber, const char *text, const char **words,
                 int capacity = maximumWords);

  ErrorChannel &channel() { return *errors; }

protected:
  void addOption(const char *name, int kind, int pass, Handler handler);
  template <class Parser>
  void addOption(const char *name, int kind, int pass, void (Parser::*handler)(const char *, const char *))
  {
    addOption(name, kind, pass, static_cast<Handler>(handler));
  }
  // Without a handler: the flag target becomes true and the value target
  // receives the argument (null for a flag).
  void addOption(const char *name, int kind, int pass, const char **valueTarget, bool *flagTarget = nullptr);

private:
  struct Option
  {
    int kind = Flag;
    bool useHandler = false;
    Handler handler = nullptr;
    const char **valueTarget = nullptr;
    bool *flagTarget = nullptr;
    int pass = 0;
  };
  struct NameOrder
  {
    bool operator()(const char *a, const char *b) const { return strcmp(a, b) < 0; }
  };
  void apply(const char *name, const Option &option, const char *argument, int pass);

  std::map<const char *, Option, NameOrder> options;
  int depth = 0;
  // The files being read, innermost last, by device and inode.
  std::vector<std::pair<unsigned long long, unsigned long long>> openFiles;
  long wordsFromFiles = 0;
  long filesRead = 0;
  bool boundReported = false;
  ErrorChannel *errors;
};
