/*
 * Tests ArgParse through a subclass that records options and plain words as strings, and an error
 * channel that writes to a string stream. A test builds a Fixture, runs a word list, a string or a
 * file of words through the parser for one pass, and compares the joined events, the exact
 * messages and the error count. The first tests use words in memory; the later ones write indirect
 * files, named by '@', into a temporary directory and check nesting, bounds and unreadable input.
 * Events, messages and the count add up within a Fixture, so separate checks mostly take a new
 * one.
 */
#include "ArgParse.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// A parser that records what reaches it.
class RecordingParser : public ArgParse
{
public:
  // The third argument is the pass in which an option takes effect. -D and -Dfoo overlap on
  // purpose: the table below expects -Dfoobar to reach -D with "foobar", but the exact word -Dfoo
  // to reach -Dfoo with an empty value.
  explicit RecordingParser(ErrorChannel &channel) : ArgParse(channel)
  {
    addOption("-x", Flag, 1, &RecordingParser::onOption);
    addOption("-o", NextWord, 1, &RecordingParser::onOption);
    addOption("-D", Joined, 1, &RecordingParser::onOption);
    addOption("-Dfoo", Joined, 1, &RecordingParser::onOption);
    addOption("-early", Flag, 0, &RecordingParser::onOption);
    addOption("-name", NextWord, 0, &RecordingParser::onOption);
    // These three have no handler and store straight into members: a flag its bool, the others
    // their value, and -I also a bool telling that it was seen.
    addOption("-v", Flag, 1, nullptr, &verbose);
    addOption("-out", NextWord, 1, &output, nullptr);
    addOption("-I", Joined, 1, &include, &includeSeen);
  }

  void argument(const char *word) override { events.push_back("arg:" + std::string(word)); }

  // Shows a null value as "(null)", which keeps a flag ("-x=(null)") apart from an option with an
  // empty value ("-D="). Appending a null pointer to a std::string would be undefined.
  void onOption(const char *option, const char *value)
  {
    events.push_back(std::string(option) + "=" + (value ? value : "(null)"));
  }

  std::vector<std::string> events;
  bool verbose = false;
  const char *output = nullptr;
  const char *include = nullptr;
  bool includeSeen = false;
};

// The order of the members matters: the channel refers to the stream and the parser to the
// channel, and members are built in the order of their declaration.
struct Fixture
{
  std::ostringstream messages;
  ErrorChannel channel{"tool", messages};
  RecordingParser parser{channel};

  // The list holds no program name; its first word is parsed like the others. It is taken by value
  // so that data() gives a pointer to non-const elements.
  void run(std::vector<const char *> words, int pass)
  {
    parser.parse(int(words.size()), words.data(), pass);
  }
};

std::string join(const std::vector<std::string> &items)
{
  std::string text;
  for (const std::string &s : items)
    text += (text.empty() ? "" : " ") + s;
  return text;
}

// Returns the path so that the call can stand inside encodeName. The file is closed, and so
// flushed, on return, before a parser reads it. EXPECT is used because ASSERT needs a function
// returning void.
QString writeFile(const QString &path, const QByteArray &contents)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contents);
  return path;
}
} // namespace

// A pass has to step over the options of the other pass together with their values: in "-name -x
// -x" pass 1 reports one -x, as the first is the value of -name. Plain words count in pass 1
// alone. A missing value is reported in pass 0 even for -o, an option of pass 1, whereas an
// unknown option doesn't end the pass: "-zz -o" gives both messages.
TEST(ArgParse, WordsByPass)
{
  struct Case
  {
    std::vector<const char *> words;
    int pass;
    const char *events;
    const char *messages;
  } cases[] = {
      {{"-x", "file.c", "-o", "out.elf"}, 1, "-x=(null) arg:file.c -o=out.elf", ""},
      {{"-x", "file.c", "-o", "out.elf"}, 0, "", ""},
      {{"-name", "n1", "plain", "-early"}, 0, "-name=n1 -early=(null)", ""},
      {{"-name", "-x", "-x"}, 1, "-x=(null)", ""},
      {{"-Dfoobar"}, 1, "-D=foobar", ""},
      {{"-Dfoo"}, 1, "-Dfoo=", ""},
      {{"-D"}, 1, "-D=", ""},
      {{"-DINC=<board.h>"}, 1, "-D=INC=<board.h>", ""},
      {{"-q", "a"}, 1, "arg:a", "tool: error: unrecognised option -q\n"},
      {{"-x", "-o"}, 1, "-x=(null)", "tool: error: expected argument for option -o\n"},
      {{"-o", "a", "-o"}, 0, "", "tool: error: expected argument for option -o\n"},
      {{"-o", "-x", "after"}, 1, "-o=-x arg:after", ""},
      {{"-zz", "-o"}, 1, "", "tool: error: unrecognised option -zz\ntool: error: expected argument for option -o\n"},
      {{"-o"}, 1, "", "tool: error: expected argument for option -o\n"},
  };
  for (const Case &c : cases)
  {
    Fixture f;
    f.run(c.words, c.pass);
    EXPECT_EQ(join(f.parser.events), c.events) << c.words[0] << " pass " << c.pass;
    EXPECT_EQ(f.messages.str(), c.messages) << c.words[0];
    // Each message is one line, so the expected count is the number of line feeds: 2 for "-zz -o",
    // 0 for an empty text.
    EXPECT_EQ(f.channel.errorCount, c.messages[0] ? int(std::count(c.messages, c.messages + strlen(c.messages), '\n')) : 0);
  }
}

// The word before the faulty option has been delivered by then. Both runs share one channel, so
// their two errors add up.
TEST(ArgParse, MissingArgumentStopsThePass)
{
  Fixture f;
  f.run({"a", "-o"}, 1);
  f.run({"-o"}, 1);
  EXPECT_EQ(join(f.parser.events), "arg:a");
  EXPECT_EQ(f.channel.errorCount, 2);
}

TEST(ArgParse, TargetsWithoutHandler)
{
  Fixture f;
  f.run({"-v", "-out", "x.bin", "-Iinc/dir"}, 1);
  EXPECT_TRUE(f.parser.verbose);
  ASSERT_NE(f.parser.output, nullptr);
  EXPECT_STREQ(f.parser.output, "x.bin");
  EXPECT_TRUE(f.parser.includeSeen);
  EXPECT_STREQ(f.parser.include, "inc/dir");
  // Pass 0 must leave the targets of pass 1 options untouched.
  Fixture g;
  g.run({"-v", "-out", "x.bin"}, 0);
  EXPECT_FALSE(g.parser.verbose);
  EXPECT_EQ(g.parser.output, nullptr);
}

// An unterminated quote gives no words at all, not even the whole ones before it, and a line feed
// ends an open string. A closing quote ends its word: "q"r gives q and r, and ""x an empty word
// followed by x.
TEST(ArgParse, SplitWordsTable)
{
  struct Case
  {
    const char *line;
    const char *words; // joined with "|"
    const char *messages;
  } cases[] = {
      {"a \"b c\" d", "a|b c|d", ""},
      {"a \"b", "", "tool: error: unterminated string in indirect file opts.txt(7)\n"},
      {"a b   ", "a|b", ""},
      // A tab separates words as a blank does; inside quotes it is kept.
      {"a\tb c", "a|b|c", ""},
      {"\t-o\t\tout.elf\t", "-o|out.elf", ""},
      {"\"a\tb\"\tc", "a\tb|c", ""},
      {"  lead", "lead", ""},
      {"\"\"x", "|x", ""},
      {"\"q\"r s", "q|r|s", ""},
      {"one\n", "one", ""},
      {"one two\r\n", "one|two", ""},
      {"", "", ""},
      {"a \"b\nc\"", "", "tool: error: unterminated string in indirect file opts.txt(7)\n"},
  };
  for (const Case &c : cases)
  {
    Fixture f;
    const char *words[ArgParse::maximumWords];
    // The name and the number 7 serve the messages, which end in "opts.txt(7)".
    int n = f.parser.splitWords("opts.txt", 7, c.line, words);
    std::string joined;
    for (int i = 0; i < n; ++i)
      joined += (i ? "|" : "") + std::string(words[i]);
    EXPECT_EQ(joined, c.words) << c.line;
    EXPECT_EQ(f.messages.str(), c.messages) << c.line;
  }
  // Without a file name the message speaks of the command line and gives no line number.
  Fixture f;
  const char *words[ArgParse::maximumWords];
  EXPECT_EQ(f.parser.splitWords(nullptr, 0, "x \"open", words), 0);
  EXPECT_EQ(f.messages.str(), "tool: error: unterminated string in command line\n");
}

// Relies on maximumWords being below 300. A line with too many words yields 0 words, not the first
// ones that fit.
TEST(ArgParse, TooManyWordsIsAnError)
{
  std::string line;
  for (int i = 0; i < 300; ++i)
    line += "w ";
  Fixture f;
  // The array is longer than the parser may fill, and the marker in the first slot past the limit
  // shows whether it wrote there.
  const char *words[ArgParse::maximumWords + 8];
  words[ArgParse::maximumWords] = "guard";
  EXPECT_EQ(f.parser.splitWords("many.txt", 3, line.c_str(), words), 0);
  EXPECT_STREQ(words[ArgParse::maximumWords], "guard") << "nothing written past the buffer";
  EXPECT_EQ(f.messages.str(), "tool: error: too many words in indirect file many.txt(3)\n");

  // Exactly maximumWords words are still accepted, so the limit is inclusive.
  std::string exact;
  for (int i = 0; i < ArgParse::maximumWords; ++i)
    exact += "w ";
  Fixture g;
  EXPECT_EQ(g.parser.splitWords("exact.txt", 1, exact.c_str(), words), ArgParse::maximumWords);
  EXPECT_EQ(g.channel.errorCount, 0);

  // parseString hands none of the words on when the split fails.
  Fixture h;
  h.parser.parseString(line.c_str(), 1);
  EXPECT_TRUE(h.parser.events.empty());
  EXPECT_EQ(h.messages.str(), "tool: error: too many words in command line\n");
}

TEST(ArgParse, IndirectFiles)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray inner = QFile::encodeName(writeFile(dir.path() + "/inner.txt", "-o inner.elf\n"));
  // One file covers several line forms: a '#' line, whose -q must not be reported as unknown, a
  // quoted word with a blank, a nested file name ended by CR LF, and a last line without a line
  // feed.
  const QByteArray outer = QFile::encodeName(
      writeFile(dir.path() + "/outer.txt", "-x\n# -q note\nsrc.c \"with space.c\"\n@" + inner + "\r\nlast.c"));
  Fixture f;
  const QByteArray word = "@" + outer;
  f.run({"first.c", word.constData(), "-v"}, 1);
  // The words of a nested file come at the place where it is named, and -v after the file is still
  // read.
  EXPECT_EQ(join(f.parser.events), "arg:first.c -x=(null) arg:src.c arg:with space.c -o=inner.elf arg:last.c");
  EXPECT_TRUE(f.parser.verbose);
  EXPECT_EQ(f.channel.errorCount, 0) << f.messages.str();

  // In pass 0 the same files give no events, as their options belong to pass 1.
  Fixture pass0;
  pass0.run({word.constData()}, 0);
  EXPECT_TRUE(pass0.parser.events.empty());

  Fixture missing;
  missing.run({"@/nonexistent/opts.txt"}, 1);
  EXPECT_EQ(missing.messages.str(),
            "tool: error: can't open indirect file /nonexistent/opts.txt: No such file or directory\n");

  const QByteArray bad = QFile::encodeName(writeFile(dir.path() + "/bad.txt", "ok.c\n\"open\nafter.c\n"));
  Fixture quoted;
  const QByteArray badWord = "@" + bad;
  quoted.run({badWord.constData()}, 1);
  EXPECT_EQ(join(quoted.parser.events), "arg:ok.c arg:after.c");
  EXPECT_EQ(quoted.messages.str(), "tool: error: unterminated string in indirect file " + bad.toStdString() + "(2)\n");
}

// A directory opens for reading but holds no text: it is an error naming
// it (glibc's text for EISDIR), never an empty list of options, wherever it
// is named, and the words after it are still read.
TEST(ArgParse, ADirectoryIsNoIndirectFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray directory = QFile::encodeName(dir.path());
  // Names the directory between two words, to show that reading of the outer file goes on after
  // the error.
  const QByteArray outer = QFile::encodeName(writeFile(dir.path() + "/outer.txt", "a.c\n@" + directory + "\nb.c\n"));
  struct Case {
    std::vector<std::string> words;
    const char *events;
    std::string messages;
  };
  const std::string expected = "tool: error: can't open indirect file " + directory.toStdString() + ": Is a directory\n";
  // The name is reported as written, with the trailing slash in the second case. Reading
  // /proc/self/mem starts at address 0, which isn't mapped, so Linux answers with an input/output
  // error.
  const Case cases[] = {
      {{"@" + directory.toStdString()}, "", expected},
      {{"@" + directory.toStdString() + "/", "x.c"}, "arg:x.c",
       "tool: error: can't open indirect file " + directory.toStdString() + "/: Is a directory\n"},
      {{"@" + outer.toStdString()}, "arg:a.c arg:b.c", expected},
      // Opens, but its first read fails.
      {{"@/proc/self/mem", "y.c"}, "arg:y.c", "tool: error: can't read indirect file /proc/self/mem: Input/output error\n"},
  };
  for (const Case &c : cases) {
    Fixture f;
    // These pointers refer to the strings held by the case, which outlive the call.
    std::vector<const char *> words;
    for (const std::string &w : c.words)
      words.push_back(w.c_str());
    f.parser.parse(int(words.size()), words.data(), 1);
    EXPECT_EQ(join(f.parser.events), c.events) << c.words[0];
    EXPECT_EQ(f.messages.str(), c.messages) << c.words[0];
    EXPECT_EQ(f.channel.errorCount, 1) << c.words[0];
  }
}

// A name is refused only while that file is still open further up; once finished, it may be read
// again.
TEST(ArgParse, AFileBeingReadIsReportedOnceAndNotReadAgain)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.path() + "/self.txt";
  const QByteArray name = QFile::encodeName(path);
  writeFile(path, "@" + name + "\nleaf.c\n");
  Fixture f;
  const QByteArray word = "@" + name;
  f.run({word.constData()}, 1);
  EXPECT_EQ(f.messages.str(), "tool: error: indirect file " + name.toStdString() + " is already being read\n");
  EXPECT_EQ(join(f.parser.events), "arg:leaf.c");

  // Two files naming each other twice: each inner name is refused once.
  const QByteArray two = QFile::encodeName(dir.path() + "/two.txt");
  const QByteArray other = QFile::encodeName(dir.path() + "/other.txt");
  // One reading of two.txt refuses itself twice, then reads other.txt, which is refused two.txt
  // once and gives other.c, and ends with two.c. That makes 3 errors; the command line names the
  // file twice, hence 6 errors and the events doubled.
  writeFile(QFile::decodeName(two), "@" + two + " @" + two + " @" + other + "\ntwo.c\n");
  writeFile(QFile::decodeName(other), "@" + two + "\nother.c\n");
  Fixture g;
  const QByteArray twoWord = "@" + two;
  g.run({twoWord.constData(), twoWord.constData()}, 1);
  EXPECT_EQ(join(g.parser.events), "arg:other.c arg:two.c arg:other.c arg:two.c");
  EXPECT_EQ(g.channel.errorCount, 6) << g.messages.str();
}

TEST(ArgParse, NestingOfDistinctFilesStopsAtTheDepthLimit)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Five files more than the limit, so the limit is met before the chain ends in a name that
  // doesn't exist.
  const int files = ArgParse::maximumDepth + 5;
  for (int i = 0; i < files; ++i) {
    const QByteArray next = QFile::encodeName(dir.path() + "/f" + QString::number(i + 1) + ".txt");
    writeFile(dir.path() + "/f" + QString::number(i) + ".txt", "@" + next + "\nleaf.c\n");
  }
  Fixture f;
  const QByteArray word = "@" + QFile::encodeName(dir.path() + "/f0.txt");
  f.run({word.constData()}, 1);
  EXPECT_EQ(f.messages.str(), "tool: error: too many indirect files\n");
  // The refused name gives one message, and each of the maximumDepth open files then goes on to
  // its leaf.c.
  EXPECT_EQ(f.parser.events.size(), size_t(ArgParse::maximumDepth)) << "each open level reads its second line";
}

TEST(ArgParse, FilesThatFanOutAreBounded)
{
  // Each file names the next twice: 2^30 reads without a bound.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The chain of 31 files has to fit within the depth limit, or the message about nesting would
  // come instead.
  for (int i = 0; i < 30; ++i) {
    const QByteArray next = QFile::encodeName(dir.path() + "/g" + QString::number(i + 1) + ".txt");
    writeFile(dir.path() + "/g" + QString::number(i) + ".txt", "@" + next + " @" + next + "\nw\n");
  }
  writeFile(dir.path() + "/g30.txt", "leaf.c\n");
  Fixture f;
  const QByteArray word = "@" + QFile::encodeName(dir.path() + "/g0.txt");
  f.run({word.constData()}, 1);
  // One error in all: reaching the bound ends the whole reading, without a message from each file
  // still open.
  EXPECT_EQ(f.channel.errorCount, 1) << f.messages.str().substr(0, 400);
  // The bound reached is the number of files, and the message says so.
  EXPECT_EQ(f.messages.str().find("tool: error: too many indirect files read (more than 10000, at "), 0u)
      << f.messages.str().substr(0, 400);
  EXPECT_LT(f.parser.events.size(), size_t(ArgParse::maximumFileWords));

  // One file of 200,000 words named six times reaches the bound of words.
  std::string many;
  // 200 words a line stay within what splitWords takes from one line, so the total is the bound
  // that is met.
  for (int line = 0; line < 1000; ++line) {
    for (int i = 0; i < 200; ++i)
      many += "w ";
    many += "\n";
  }
  const QByteArray wide = QFile::encodeName(writeFile(dir.path() + "/wide.txt", QByteArray::fromStdString(many)));
  std::string six;
  for (int i = 0; i < 6; ++i)
    six += "@" + wide.toStdString() + "\n";
  const QByteArray outer = QFile::encodeName(writeFile(dir.path() + "/six.txt", QByteArray::fromStdString(six)));
  Fixture g;
  const QByteArray sixWord = "@" + outer;
  g.run({sixWord.constData()}, 1);
  EXPECT_EQ(g.channel.errorCount, 1) << g.messages.str();
  // The names of the files count as words too: the bound is passed on the
  // last line of the fifth reading.
  EXPECT_EQ(g.messages.str(), "tool: error: too many words in indirect files (more than 1000000, at " +
                                  wide.toStdString() + "(1000))\n");
  // Five names and 4 full readings make 800,005 words, and 999 lines of the fifth bring 999,805.
  // The last line would make 1,000,005, so its 200 words are not delivered: 999,800 events remain.
  EXPECT_EQ(g.parser.events.size(), size_t(5 * 200000 - 200));
}

// A NUL byte ends what is read of a file, with a message naming the line:
// the words before it on that line and the lines after it are not taken.
TEST(ArgParse, ANulByteIsReported)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The length of 31 is given because the text holds a NUL, at which a plain C string would end.
  // The -v behind it must not be read, so verbose stays false.
  const QByteArray name =
      QFile::encodeName(writeFile(dir.path() + "/nul.txt", QByteArray("first.c\nsecond.c -x\0-v\nthird.c\n", 31)));
  Fixture f;
  const QByteArray word = "@" + name;
  f.run({word.constData(), "after.c"}, 1);
  EXPECT_EQ(join(f.parser.events), "arg:first.c arg:after.c");
  EXPECT_FALSE(f.parser.verbose);
  EXPECT_EQ(f.messages.str(), "tool: error: NUL byte in indirect file " + name.toStdString() + "(2)\n");
  EXPECT_EQ(f.channel.errorCount, 1);

  // A file in a wide encoding gives one message, not one a line.
  QByteArray wideText;
  for (char c : std::string("-x\nsrc.c\nmore.c\n")) {
    wideText += c;
    wideText += '\0';
  }
  const QByteArray wide = QFile::encodeName(writeFile(dir.path() + "/utf16.txt", wideText));
  Fixture g;
  const QByteArray wideWord = "@" + wide;
  g.run({wideWord.constData()}, 1);
  EXPECT_TRUE(g.parser.events.empty()) << join(g.parser.events);
  EXPECT_EQ(g.messages.str(), "tool: error: NUL byte in indirect file " + wide.toStdString() + "(1)\n");
}

TEST(ArgParse, LongLinesAreReadWhole)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Words that cross the old 1,023-byte pieces, a long definition and a '#'
  // at byte 1,023 of a line.
  std::string line;
  // 102 words of 10 bytes fill 1,020 bytes, so split-word lies across byte 1,023.
  for (int i = 0; i < 102; ++i)
    line += "abcdefghi ";
  line += "split-word\n";
  const std::string longWord(5000, 'w');
  const std::string definition = "-DNAME=" + std::string(3000, 'v');
  // A '#' inside a word is plain text; it starts a comment line in the IndirectFiles test, where
  // it comes first.
  std::string hashLine(1022, 'h');
  hashLine += "#still-a-word end\n";
  const QByteArray text = QByteArray::fromStdString(line + longWord + "\n" + definition + " tail.c\n" + hashLine);
  const QByteArray name = QFile::encodeName(writeFile(dir.path() + "/long.txt", text));
  Fixture f;
  const QByteArray word = "@" + name;
  f.run({word.constData()}, 1);
  // The total is 102 short words, split-word, the long word, the definition, tail.c, the word with
  // '#' and end: 108. It is an ASSERT because the lines below index the vector.
  ASSERT_EQ(f.parser.events.size(), 108u) << f.messages.str();
  EXPECT_EQ(f.parser.events[101], "arg:abcdefghi");
  EXPECT_EQ(f.parser.events[102], "arg:split-word");
  EXPECT_EQ(f.parser.events[103], "arg:" + longWord);
  // substr(2) cuts off "-D", leaving the value that the joined option passes on.
  EXPECT_EQ(f.parser.events[104], "-D=" + definition.substr(2));
  EXPECT_EQ(f.parser.events[105], "arg:tail.c");
  EXPECT_EQ(f.parser.events[106], "arg:" + hashLine.substr(0, hashLine.find(' ')));
  EXPECT_EQ(f.parser.events[107], "arg:end");
  EXPECT_EQ(f.channel.errorCount, 0);
}
