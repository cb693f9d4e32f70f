#pragma once

#include "STAPLScopes.h"
#include "STAPLValue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class STAPLDataBlock;
class STAPLLog;
class STAPLProcedure;
class STAPLTree;
class TargetInterface;
class TargetJTAGInterface;

// Plays one STAPL script on a JTAG chain: reads the text into a syntax tree
// (recovering after syntax errors), checks the names it uses, and executes the
// chosen action on the connected chain.  One player serves one run.
class STAPLPlayer
{
public:
  // What run returns when the script did not run to its end.
  static constexpr int failed = -1;
  // Longest scan, in bits, the player performs.
  static constexpr int maxScanBits = 512;

  STAPLPlayer();
  ~STAPLPlayer();
  STAPLPlayer(const STAPLPlayer &) = delete;
  STAPLPlayer &operator=(const STAPLPlayer &) = delete;

  // Where messages go; without a log they are dropped (errors still count).
  void setLog(STAPLLog *log) { log_ = log; }
  // The connected target; its JTAG operations are used when it has them.
  void setTarget(TargetInterface *target) { target_ = target; }
  // A JTAG chain used directly, when there is no target object around it.
  void setJTAGInterface(TargetJTAGInterface *jtag) { jtag_ = jtag; }
  // The action to run.  Empty: the script's only action.
  void setAction(const QString &name) { action_ = name; }
  // OPTIONAL procedures of the action that are to run, and RECOMMENDED ones
  // that are not.
  void setOptionalProcedures(const QStringList &names) { optional_ = names; }
  void setSkippedProcedures(const QStringList &names) { skipped_ = names; }
  // Statements, loop rounds and wait cycles a run may take; 0: no limit.
  void setStepLimit(int64_t steps) { stepLimit_ = steps; }
  // The longest real-time wait of one WAIT, in microseconds; -1: no limit.
  void setWaitLimit(int64_t microseconds) { waitLimit_ = microseconds; }
  // Asked between statements and during waits; true cancels the run.
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
  // Cancels a run in progress (from a callback or another thread).
  void cancel() { cancelled_ = true; }

  // The whole run: parse, check and execute.  Returns the script's exit code
  // (0 when it ran to its end), or failed.
  int run(const QString &path, const QString &text);

  // The message of the failure that ended the last run; empty when none.
  const QString &failure() const { return failure_; }
  int64_t steps() const { return steps_; }

  // The front end.
  void nextToken();
  bool accept(int code);
  bool expect(int code, QString &text);
  bool expect(int code);
  QString tokenName(int code) const;
  // Sends "path(line): error: message"; line -1 is the current token's line.
  void reportError(const QString &message, int line = -1);
  // Parses the whole text; returns the root block or null.
  STAPLTree *parseScript(const QString &path, const QString &text);
  int errorCount() const;

  // The TAP tables, indexed by state code.
  static int nextState(int state, bool tms);
  static uint16_t tmsMask(int state);

private:
  // reader and lexer
  void readChar();
  // parser
  STAPLTree *node(int tag);
  STAPLTree *parseExpression(int level = 11);
  STAPLTree *parsePrimary();
  STAPLTree *parseIndex(STAPLTree *identifier);
  STAPLTree *parseVariable();
  STAPLTree *parseStatement();
  STAPLTree *parseStatementList();
  STAPLTree *parseDeclaration(int keyword);
  STAPLTree *parseProcedure();
  STAPLTree *parseDataBlock();
  STAPLTree *parseAction();
  STAPLTree *parseScan(int keyword);
  STAPLTree *parseStopState(int keyword);
  STAPLTree *parseWait();
  STAPLTree *parseStateNode(const QString &invalidMessage);
  void skipToSemicolon();
  bool enter();
  void leave() { depth_--; }
  void message(const QString &text);

  // checker
  void check();
  void collect(STAPLTree *n, STAPLScopes &scopes);
  void resolve(STAPLTree *n, STAPLScopes &scopes);
  STAPLTree *topLevel(int tag, const QString &name) const;

  // executor
  void executeActions();
  void runProcedure(STAPLProcedure *procedure);
  void execute(STAPLTree *n, STAPLScopes &scopes);
  void executeBlock(STAPLTree *n, STAPLScopes &scopes);
  void executeWait(STAPLTree *n, STAPLScopes &scopes);
  STAPLValue evaluate(STAPLTree *n, STAPLScopes &scopes);
  int32_t evaluateInteger(STAPLTree *n, STAPLScopes &scopes);
  STAPLValue evaluateBits(STAPLTree *n, STAPLScopes &scopes);
  int32_t evaluateBoolean(STAPLTree *n, STAPLScopes &scopes);
  void assign(STAPLTree *target, const STAPLValue &value, STAPLScopes &scopes);
  STAPLTree *variable(STAPLTree *identifier, STAPLScopes &scopes);
  void scan(STAPLTree *n, STAPLScopes &scopes);
  void moveToState(int state);
  void step(STAPLTree *n);
  void checkCancel(STAPLTree *n);
  void print(STAPLTree *n, STAPLScopes &scopes);

  // run state
  STAPLLog *log_ = nullptr;
  TargetInterface *target_ = nullptr;
  TargetJTAGInterface *jtag_ = nullptr;
  TargetJTAGInterface *chain_ = nullptr;
  QString action_;
  QStringList optional_, skipped_;
  int64_t stepLimit_ = 100000000;
  int64_t waitLimit_ = -1;
  int64_t steps_ = 0;
  std::function<bool()> cancelCheck_;
  std::atomic<bool> cancelled_{false};
  QString failure_;
  int errors_ = 0;
  int callDepth_ = 0;

  // reader and lexer state
  QString path_;
  QString text_;
  int position_ = 0;
  char16_t ch_ = 0;
  int line_ = 1;
  int tokenLine_ = 1;    // where the current token starts
  int previousLine_ = 1; // where the token before it starts
  int token_ = 0;
  int32_t number_ = 0;
  QString tokenText_;
  QVector<int32_t> bits_;
  QHash<QString, int> keywords_;
  int depth_ = 0;
  bool stopped_ = false;

  std::vector<std::unique_ptr<STAPLTree>> nodes_;
  STAPLTree *root_ = nullptr;
  STAPLScopes runScopes_;
  QSet<STAPLTree *> initialised_;
  int tapState_ = 0, irStop_ = 0, drStop_ = 0;
};
