// Headers, code lists, the control-flow stack, cells and the dictionary
// listing.
#include "ForthTestSupport.h"
#include "ForthWords.h"
#include "WordList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

TEST(ForthObjects, HeadersAndCodeLists)
{
  ForthRun r;
  ForthArena::Scope scope(&r.forth->arena);
  PColonChild *h = new PColonChild;
  h->name = QStringLiteral("H");
  h->append(new PLiteralChild(ForthCell::fromInteger(1)));
  h->seal();
  EXPECT_EQ(h->exitLabel, nullptr);
  pcode *last = h->bodyLast;
  try {
    h->append(new PLiteralChild(ForthCell::fromInteger(2)));
    ADD_FAILURE() << "appended to a sealed definition";
  } catch (const ForthException &e) {
    EXPECT_EQ(e.errorText(), QStringLiteral("sealed definition: H"));
  }
  EXPECT_EQ(h->bodyLast, last);
  EXPECT_EQ(last->next, nullptr);
  try {
    h->storeMethod();
    ADD_FAILURE();
  } catch (const ForthException &e) {
    EXPECT_EQ(e.errorText(), QStringLiteral("no store method defined: H"));
  }
  try {
    (new PLabel)->execute(*r.forth, nullptr);
    (new PLocalStore(nullptr))->execute(*r.forth, nullptr);
    ADD_FAILURE();
  } catch (const ForthException &e) {
    EXPECT_EQ(e.code, -265);
  }

  // EXIT in the middle of a list skips the rest and returns to the caller.
  r.run(QStringLiteral(": A 1 EXIT 2 ; : B A 3 ; B"));
  EXPECT_EQ(r.stack(), QStringLiteral("1 3"));
  PCFA *a = static_cast<PCFA *>(r.forth->forthWordList->find(QStringLiteral("A")));
  ASSERT_NE(a->exitLabel, nullptr);
  EXPECT_EQ(a->bodyLast, a->exitLabel);

  // Control-flow entries are owned by the interpreter's arena too.
  ControlStack cs;
  cs.push(new CSColonSys);
  cs.push(new CSDoSys);
  cs.push(new CSOrig);
  EXPECT_EQ(cs.findEntry<CSDoSys>(1), 1);
  EXPECT_EQ(cs.findEntry<CSDoSys>(2), -1);
  for (int n : {3, -1}) {
    try {
      cs.pick(n);
      ADD_FAILURE() << n;
    } catch (const ForthException &e) {
      EXPECT_EQ(e.errorText(), QStringLiteral("control structure mismatch: CS-PICK outside stack"));
    }
  }
}

TEST(ForthObjects, ErrorsInsideDefinitions)
{
  ForthRun r;
  r.run(QStringLiteral(": HALF 1 2 NOPE 3 ;"));
  EXPECT_EQ(r.lastError, QStringLiteral("undefined word: NOPE"));
  EXPECT_EQ(r.forth->state, 0);
  EXPECT_EQ(r.forth->currentDefinition, nullptr);
  EXPECT_EQ(r.forth->forthWordList->find(QStringLiteral("HALF")), nullptr);
  // A definition spans lines; an empty line does nothing.
  r.run(QStringLiteral(": SQ\n\nDUP *\n;\n4 SQ"));
  EXPECT_EQ(r.lastError, QString());
  EXPECT_EQ(r.stack(), QStringLiteral("16"));
}

TEST(ForthObjects, CellTexts)
{
  ForthRun r;
  r.run(QStringLiteral("CREATE X 5 ALLOT X 3 + X ' DUP 2.5E0 S\" s\" -4"));
  EXPECT_EQ(r.stack(), QStringLiteral("#<DATA-ADDRESS X+3> #<DATA-ADDRESS X> #<CODE-ADDRESS DUP> 2.5 s -4"));
  r.forth->dataStack.setDepth(0);
  r.run(QStringLiteral("VARIABLE V HERE 5 CONSTANT K HERE"));
  QRegularExpression anon(QStringLiteral("^#<DATA-ADDRESS \\(ANON#(\\d+)\\)> #<DATA-ADDRESS \\(ANON#(\\d+)\\)>$"));
  QRegularExpressionMatch m = anon.match(r.stack());
  ASSERT_TRUE(m.hasMatch()) << r.stack().toStdString();
  EXPECT_EQ(m.captured(2).toInt(), m.captured(1).toInt() + 1);
}

TEST(ForthObjects, WordsListing)
{
  ForthRun r;
  r.run(QStringLiteral("WORDS"));
  QString out = r.messages.output;
  ASSERT_TRUE(out.endsWith(QLatin1Char('\n')));
  QStringList lines = out.left(out.size() - 1).split(QLatin1Char('\n'));
  QStringList names;
  for (const QString &line : lines) {
    EXPECT_LE(line.size() + 1, 80) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QLatin1Char(' ')));
    names += line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  QStringList sorted = names;
  sorted.sort();
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(names.size(), 191);
  EXPECT_TRUE(names.contains(QStringLiteral("DUP")));
  // Without an output interface nothing is written and nothing fails.
  r.forth->messages = nullptr;
  r.run(QStringLiteral("WORDS 1 . 2 EMIT"));
  EXPECT_EQ(r.lastError, QString());
  r.forth->messages = &r.messages;
}

TEST(ForthObjects, RedefinitionReportsNameTheEarlierPlace)
{
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("defs.fs"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(": TWICE 2 * ;\n\n  : TWICE DUP + ;\n");
  f.close();
  ForthRun r;
  r.run(QStringLiteral("S\" %1\" INCLUDED 5 TWICE").arg(path));
  EXPECT_EQ(r.messages.messages, (QStringList{QStringLiteral("redefining TWICE in vocabulary FORTH"), QStringLiteral("TWICE previously defined here")}));
  EXPECT_EQ(r.stack(), QStringLiteral("10"));
  PCFA *h = static_cast<PCFA *>(r.forth->forthWordList->find(QStringLiteral("TWICE")));
  EXPECT_EQ(h->fileName, path);
  EXPECT_EQ(h->line, 3);
}

TEST(ForthObjects, StopRequestEndsARun)
{
  ForthRun r;
  int polls = 0;
  r.forth->keepRunning = [&polls]() { return ++polls < 5; };
  r.run(QStringLiteral(": T BEGIN AGAIN ; T"));
  EXPECT_EQ(r.lastError, QStringLiteral("user interrupt"));
  EXPECT_EQ(polls, 5);
  r.forth->keepRunning = nullptr;
  r.run(QStringLiteral("1 2 +"));
  EXPECT_EQ(r.stack(), QStringLiteral("3"));
}
