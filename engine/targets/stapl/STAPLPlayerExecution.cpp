// The checker and the interpreter of STAPLPlayer.

#include "STAPLPlayer.h"

#include "STAPLDataBlock.h"
#include "STAPLException.h"
#include "STAPLLog.h"
#include "STAPLProcedure.h"
#include "STAPLToken.h"
#include "STAPLTree.h"

#include "TargetInterface.h"
#include "TargetJTAGInterface.h"

#include <QFileInfo>

#include <chrono>
#include <climits>
#include <thread>

namespace {

using T = STAPLToken;

// Deepest nesting of CALLs a run follows.
constexpr int maxCallDepth = 100;
// Longest array a range expression may make.
constexpr int maxRangeLength = 65536;

// The standard's TAP transitions, by state code - RESET: TMS 0, TMS 1.
const int nextStates[16][2] = {
    {T::IDLE, T::RESET},        {T::IDLE, T::DRSELECT},     {T::DRCAPTURE, T::IRSELECT}, {T::DRSHIFT, T::DREXIT1},
    {T::DRSHIFT, T::DREXIT1},   {T::DRPAUSE, T::DRUPDATE},  {T::DRPAUSE, T::DREXIT2},    {T::DRSHIFT, T::DRUPDATE},
    {T::IDLE, T::DRSELECT},     {T::IRCAPTURE, T::RESET},   {T::IRSHIFT, T::IREXIT1},    {T::IRSHIFT, T::IREXIT1},
    {T::IRPAUSE, T::IRUPDATE},  {T::IRPAUSE, T::IREXIT2},   {T::IRSHIFT, T::IRUPDATE},   {T::IDLE, T::DRSELECT},
};

// Bit n: TMS of the first step towards state n on the shortest path that
// passes through RESET only when RESET is the destination.
const uint16_t tmsMasks[16] = {0x0001, 0xFFFD, 0xFE01, 0xFFE7, 0xFFEF, 0xFF0F, 0xFFBF, 0xFF0F,
                               0xFEFD, 0x0001, 0xF3FF, 0xF7FF, 0x87FF, 0xDFFF, 0x87FF, 0x7FFD};

QString name(const STAPLTree *n) { return n ? n->text : QString(); }

STAPLException fail(const STAPLTree *n, const QString &message) { return STAPLException(n, message); }

int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

} // namespace

int STAPLPlayer::nextState(int state, bool tms)
{
  if (!T::isState(state))
    return T::RESET;
  return nextStates[state - T::RESET][tms ? 1 : 0];
}

uint16_t STAPLPlayer::tmsMask(int state)
{
  if (!T::isState(state))
    return 0xFFFF;
  return tmsMasks[state - T::RESET];
}

int STAPLPlayer::run(const QString &path, const QString &text)
{
  failure_.clear();
  errors_ = 0;
  steps_ = 0;
  callDepth_ = 0;
  cancelled_ = false;
  nodes_.clear();
  runScopes_ = STAPLScopes();
  if (log_) {
    log_->clear();
    log_->beginGroup(QStringLiteral("Parsing STAPL Script \u2018%1\u2019").arg(QFileInfo(path).fileName()), 0x4100);
  }
  struct Cleanup
  {
    STAPLPlayer *p;
    ~Cleanup()
    {
      p->nodes_.clear();
      p->root_ = nullptr;
      p->runScopes_ = STAPLScopes();
      p->initialised_.clear();
    }
  } cleanup{this};

  parseScript(path, text);
  if (log_)
    log_->endGroup();
  if (errorCount() > 0) {
    if (log_)
      log_->addMessage(QStringLiteral("Compilation failed"), 256);
    failure_ = QStringLiteral("Compilation failed");
    return failed;
  }
  if (log_)
    log_->addMessage(QStringLiteral("Parsing successful"), 256);
  if (root_) {
    if (log_)
      log_->beginGroup(QStringLiteral("Semantic checking"), 0x4100);
    check();
    if (log_)
      log_->endGroup();
  }
  if (errorCount() > 0) {
    failure_ = QStringLiteral("Compilation failed");
    return failed;
  }
  if (log_)
    log_->beginGroup(QStringLiteral("Executing script"), 0x4100);
  int code = 0;
  try {
    executeActions();
  } catch (const STAPLExit &e) {
    code = e.code;
  } catch (const STAPLException &e) {
    failure_ = e.message;
  } catch (const STAPLTransfer &t) {
    failure_ = QStringLiteral("Compiler error: can't find label '%1'").arg(t.label);
  }
  if (!failure_.isEmpty()) {
    if (log_) {
      log_->addError(failure_);
      log_->endGroup();
    }
    return failed;
  }
  if (log_) {
    if (code != 0)
      log_->addError(QStringLiteral("Script exited with failure code %1").arg(code));
    else
      log_->addMessage(QStringLiteral("Script completed"));
    log_->endGroup();
  }
  return code;
}

// ---- checker

STAPLTree *STAPLPlayer::topLevel(int tag, const QString &wanted) const
{
  if (!root_)
    return nullptr;
  for (STAPLTree *n : root_->children)
    if (n && n->tag == tag && n->text == wanted)
      return n;
  return nullptr;
}

void STAPLPlayer::collect(STAPLTree *n, STAPLScopes &scopes)
{
  if (!n)
    return;
  if (n->tag == T::BOOLEAN || n->tag == T::INTEGER) {
    if (scopes.variables.contains(n->text))
      reportError(QStringLiteral("variable '%1' already defined").arg(n->text), n->line);
    else
      scopes.variables.insert(n->text, n);
  } else if (n->tag == T::Label) {
    if (scopes.labels.contains(n->text))
      reportError(QStringLiteral("label '%1' already defined").arg(n->text), n->line);
    else
      scopes.labels.insert(n->text, n);
  }
  for (STAPLTree *c : n->children)
    collect(c, scopes);
}

void STAPLPlayer::resolve(STAPLTree *n, STAPLScopes &scopes)
{
  if (!n)
    return;
  switch (n->tag) {
  case T::Identifier:
    if (!scopes.variables.contains(n->text)) {
      reportError(QStringLiteral("undeclared variable '%1', assuming 'BOOLEAN %2;'").arg(n->text, n->text), n->line);
      STAPLTree *d = node(T::BOOLEAN);
      d->text = n->text;
      d->children << nullptr;
      scopes.variables.insert(n->text, d);
    }
    break;
  case T::CALL:
    if (!scopes.procedures.contains(n->text)) {
      reportError(QStringLiteral("undeclared procedure '%1', assuming 'PROCEDURE %2;'").arg(n->text, n->text),
                  n->line);
      nodes_.push_back(std::make_unique<STAPLProcedure>(n->line));
      STAPLTree *p = nodes_.back().get();
      p->text = n->text;
      p->children << nullptr << nullptr;
      scopes.procedures.insert(n->text, p);
    }
    break;
  case T::GOTO:
    if (!scopes.labels.contains(n->text)) {
      reportError(QStringLiteral("undeclared label '%1', assuming '%2:'").arg(n->text, n->text), n->line);
      STAPLTree *l = node(T::Label);
      l->text = n->text;
      scopes.labels.insert(n->text, l);
    }
    break;
  default:
    break;
  }
  for (STAPLTree *c : n->children)
    resolve(c, scopes);
}

void STAPLPlayer::check()
{
  for (STAPLTree *top : root_->children) {
    if (!top)
      continue;
    if (top->tag == T::PROCEDURE) {
      auto *procedure = static_cast<STAPLProcedure *>(top);
      if (runScopes_.procedures.contains(top->text))
        reportError(QStringLiteral("procedure '%1' already defined").arg(top->text), top->line);
      else
        runScopes_.procedures.insert(top->text, top);
      message(QStringLiteral("Checking procedure %1").arg(top->text));
      STAPLScopes &scopes = procedure->scopes;
      for (STAPLTree *use = top->child(0); use; use = use->child(0)) {
        if (STAPLTree *data = topLevel(T::DATA, use->text)) {
          scopes.dataBlocks.insert(use->text, data);
          for (STAPLTree *d : data->children)
            if (d && (d->tag == T::BOOLEAN || d->tag == T::INTEGER) && !scopes.variables.contains(d->text))
              scopes.variables.insert(d->text, d);
        } else if (STAPLTree *callee = topLevel(T::PROCEDURE, use->text)) {
          scopes.procedures.insert(use->text, callee);
        } else {
          reportError(QStringLiteral("using undeclared procedure or data block '%1'").arg(use->text), use->line);
        }
      }
      collect(top->child(1), scopes);
      resolve(top->child(1), scopes);
    } else if (top->tag == T::DATA) {
      auto *data = static_cast<STAPLDataBlock *>(top);
      for (STAPLTree *d : top->children)
        if (d && (d->tag == T::BOOLEAN || d->tag == T::INTEGER))
          collect(d, data->scopes);
    }
  }
}

// ---- executor

void STAPLPlayer::checkCancel(STAPLTree *n)
{
  if (cancelled_ || (cancelCheck_ && cancelCheck_())) {
    cancelled_ = true;
    throw fail(n, QStringLiteral("Script cancelled"));
  }
}

void STAPLPlayer::step(STAPLTree *n)
{
  steps_++;
  if (stepLimit_ > 0 && steps_ > stepLimit_)
    throw fail(n, QStringLiteral("step limit of %1 exceeded: the script runs too long").arg(stepLimit_));
  if ((steps_ & 63) == 0)
    checkCancel(n);
}

void STAPLPlayer::executeActions()
{
  initialised_.clear();
  tapState_ = T::RESET;
  irStop_ = drStop_ = T::IDLE;

  // The action to run is chosen before the chain is touched.
  QList<STAPLTree *> actions;
  if (root_)
    for (STAPLTree *n : root_->children)
      if (n && n->tag == T::ACTION)
        actions << n;
  STAPLTree *action = nullptr;
  if (action_.isEmpty()) {
    if (actions.size() == 1) {
      action = actions.front();
    } else if (actions.size() > 1) {
      QStringList names;
      for (STAPLTree *a : actions)
        names << a->text;
      throw fail(nullptr, QStringLiteral("the script has several actions; choose one of %1").arg(names.join(", ")));
    }
  } else {
    for (STAPLTree *a : actions)
      if (a->text == action_) {
        action = a;
        break;
      }
    if (!action)
      throw fail(nullptr, QStringLiteral("the script has no action '%1'").arg(action_));
  }

  chain_ = jtag_;
  if (!chain_) {
    if (!target_ || !target_->isConnected())
      throw fail(nullptr, QStringLiteral("No JTAG interface connected"));
    chain_ = dynamic_cast<TargetJTAGInterface *>(target_);
  } else if (target_ && !target_->isConnected()) {
    throw fail(nullptr, QStringLiteral("No JTAG interface connected"));
  }
  if (!chain_ || !chain_->hasJTAG())
    throw fail(nullptr, QStringLiteral("Target interface doesn't support STAPL execution"));

  chain_->setTMS(true);
  for (int i = 0; i < 6; i++)
    chain_->clockTCK();
  if (!action)
    return;
  for (STAPLTree *entry : action->children) {
    if (!entry)
      continue;
    if (entry->tag == T::OPTIONAL) {
      const bool optional = entry->value == T::OPTIONAL;
      if (optional ? !optional_.contains(entry->text) : skipped_.contains(entry->text)) {
        message(QStringLiteral("Skipping %1 procedure %2").arg(optional ? "optional" : "recommended", entry->text));
        continue;
      }
    } else if (skipped_.contains(entry->text)) {
      throw fail(entry, QStringLiteral("procedure '%1' is required by action '%2' and can't be skipped")
                            .arg(entry->text, action->text));
    }
    if (STAPLTree *p = topLevel(T::PROCEDURE, entry->text))
      runProcedure(static_cast<STAPLProcedure *>(p));
  }
}

void STAPLPlayer::runProcedure(STAPLProcedure *procedure)
{
  if (++callDepth_ > maxCallDepth)
    throw fail(procedure, QStringLiteral("procedure calls nested too deeply at '%1'").arg(procedure->text));
  for (STAPLTree *use = procedure->child(0); use; use = use->child(0)) {
    STAPLTree *block = procedure->scopes.dataBlocks.value(use->text);
    if (!block || initialised_.contains(block))
      continue;
    initialised_.insert(block);
    auto *data = static_cast<STAPLDataBlock *>(block);
    for (STAPLTree *c : block->children)
      execute(c, data->scopes);
  }
  try {
    execute(procedure->child(1), procedure->scopes);
  } catch (const STAPLTransfer &t) {
    throw fail(procedure, QStringLiteral("Compiler error: can't find label '%1'").arg(t.label));
  }
  callDepth_--;
}

void STAPLPlayer::executeBlock(STAPLTree *n, STAPLScopes &scopes)
{
  int i = 0;
  const int count = n->children.size();
  while (i < count) {
    try {
      for (; i < count; i++)
        execute(n->children[i], scopes);
      return;
    } catch (const STAPLTransfer &t) {
      int found = -1;
      for (int j = 0; j < count; j++) {
        STAPLTree *c = n->children[j];
        if (c && c->tag == T::Label && c->text == t.label) {
          found = j;
          break;
        }
      }
      if (found < 0)
        throw;
      i = found + 1;
    }
  }
}

void STAPLPlayer::execute(STAPLTree *n, STAPLScopes &scopes)
{
  if (!n)
    return;
  step(n);
  switch (n->tag) {
  case T::Label:
    break;
  case T::EXIT:
    throw STAPLExit(evaluateInteger(n->child(0), scopes));
  case T::Assign:
    assign(n->child(0), evaluate(n->child(1), scopes), scopes);
    break;
  case T::BOOLEAN:
  case T::INTEGER:
    if (n->child(0)) {
      const int32_t size = evaluateInteger(n->child(0), scopes);
      if (size < 1 || size > 16384)
        throw fail(n, QStringLiteral("bad array dimension '%1' for '%2[]'").arg(size).arg(n->text));
      n->value = size;
      n->data.resize(size);
      n->valueKind = n->tag == T::BOOLEAN ? STAPLValue::BooleanArray : STAPLValue::IntegerArray;
    }
    break;
  case T::CALL: {
    STAPLTree *callee = scopes.procedures.value(n->text);
    if (!callee)
      throw fail(n, QStringLiteral("Compiler error: can't find procedure '%1'").arg(n->text));
    runProcedure(static_cast<STAPLProcedure *>(callee));
    break;
  }
  case T::DRSCAN:
  case T::IRSCAN:
    scan(n, scopes);
    break;
  case T::DRSTOP:
    drStop_ = n->child(0) ? n->child(0)->tag : T::IDLE;
    break;
  case T::IRSTOP:
    irStop_ = n->child(0) ? n->child(0)->tag : T::IDLE;
    break;
  case T::FOR: {
    const int32_t from = evaluateInteger(n->child(1), scopes);
    const int32_t to = evaluateInteger(n->child(2), scopes);
    const int32_t by = evaluateInteger(n->child(3), scopes);
    int64_t current = from;
    while (int64_t(to) >= current) {
      step(n);
      assign(n->child(0), STAPLValue::makeScalar(int32_t(current)), scopes);
      execute(n->child(4), scopes);
      const STAPLValue now = evaluate(n->child(0), scopes);
      if (now.kind != STAPLValue::Scalar)
        throw fail(n, QStringLiteral("bad type"));
      current = int64_t(now.scalar) + by;
    }
    break;
  }
  case T::GOTO:
    throw STAPLTransfer(n->text);
  case T::IF:
    if (evaluateBoolean(n->child(0), scopes))
      execute(n->child(1), scopes);
    else
      execute(n->child(2), scopes);
    break;
  case T::PRINT:
    print(n, scopes);
    break;
  case T::STATE:
    if (n->child(0))
      moveToState(n->child(0)->tag);
    break;
  case T::Block:
    executeBlock(n, scopes);
    break;
  case T::WHILE:
    while (evaluateBoolean(n->child(0), scopes)) {
      step(n);
      execute(n->child(1), scopes);
    }
    break;
  case T::REPEAT:
    do {
      step(n);
      execute(n->child(0), scopes);
    } while (!evaluateBoolean(n->child(1), scopes));
    break;
  case T::WAIT:
    executeWait(n, scopes);
    break;
  default:
    throw fail(n, QStringLiteral("Compiler error: bad token"));
  }
}

void STAPLPlayer::executeWait(STAPLTree *n, STAPLScopes &scopes)
{
  const int waitState = n->child(0) ? n->child(0)->tag : T::IDLE;
  const int endState = n->child(3) ? n->child(3)->tag : T::IDLE;
  const int32_t cycles = n->child(1) ? evaluateInteger(n->child(1), scopes) : 0;
  const int32_t usec = n->child(2) ? evaluateInteger(n->child(2), scopes) : 0;
  if (cycles < 0)
    throw fail(n, QStringLiteral("bad cycle count '%1' for WAIT").arg(cycles));
  if (usec < 0)
    throw fail(n, QStringLiteral("bad time '%1' for WAIT").arg(usec));
  if (waitLimit_ >= 0 && usec > waitLimit_)
    throw fail(n, QStringLiteral("WAIT of %1 microseconds exceeds the limit of %2").arg(usec).arg(waitLimit_));
  moveToState(waitState);
  // The clock runs in the wait state: TMS 1 holds Test-Logic-Reset, 0 the others.
  chain_->setTMS(waitState == T::RESET);
  for (int32_t i = 0; i < cycles; i++) {
    step(n);
    chain_->clockTCK();
  }
  if (usec > 0) {
    using clock = std::chrono::steady_clock;
    const clock::time_point end = clock::now() + std::chrono::microseconds(usec);
    for (;;) {
      checkCancel(n);
      const clock::time_point now = clock::now();
      if (now >= end)
        break;
      std::this_thread::sleep_for(std::min<clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
  }
  moveToState(endState);
}

void STAPLPlayer::print(STAPLTree *n, STAPLScopes &scopes)
{
  QString line;
  for (STAPLTree *item : n->children) {
    if (item && item->tag == T::String) {
      line += item->text;
      continue;
    }
    const STAPLValue v = evaluate(item, scopes);
    if (v.kind == STAPLValue::Scalar) {
      line += QString::number(v.scalar);
    } else if (v.kind == STAPLValue::IntegerArray) {
      QStringList parts;
      for (int i = v.data.size() - 1; i >= 0; i--)
        parts << QString::number(v.data[i]);
      line += QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else {
      line += QLatin1Char('$');
      const int groups = (v.data.size() + 3) / 4;
      for (int g = groups - 1; g >= 0; g--) {
        int digit = 0;
        for (int b = 3; b >= 0; b--) {
          const int i = g * 4 + b;
          digit = digit * 2 + (i < v.data.size() && v.data[i] ? 1 : 0);
        }
        line += QLatin1Char("0123456789abcdef"[digit]);
      }
    }
  }
  message(line);
}

STAPLTree *STAPLPlayer::variable(STAPLTree *identifier, STAPLScopes &scopes)
{
  STAPLTree *v = identifier ? scopes.variables.value(identifier->text) : nullptr;
  if (!v)
    throw fail(identifier,
               QStringLiteral("compiler error: no definition of '%1' in execution context").arg(name(identifier)));
  return v;
}

int32_t STAPLPlayer::evaluateInteger(STAPLTree *n, STAPLScopes &scopes)
{
  const STAPLValue v = evaluate(n, scopes);
  if (v.kind != STAPLValue::Scalar)
    throw fail(n, QStringLiteral("bad type"));
  return v.scalar;
}

STAPLValue STAPLPlayer::evaluateBits(STAPLTree *n, STAPLScopes &scopes)
{
  STAPLValue v = evaluate(n, scopes);
  if (v.kind != STAPLValue::BooleanArray)
    throw fail(n, QStringLiteral("bad type"));
  return v;
}

int32_t STAPLPlayer::evaluateBoolean(STAPLTree *n, STAPLScopes &scopes)
{
  const STAPLValue v = evaluate(n, scopes);
  if (v.kind != STAPLValue::Scalar)
    throw fail(n, QStringLiteral("Boolean value '0' or '1' expected, evaluated an array"));
  if (v.scalar != 0 && v.scalar != 1)
    throw fail(n, QStringLiteral("Boolean value '0' or '1' expected, evaluated '%1'").arg(v.scalar));
  return v.scalar;
}

STAPLValue STAPLPlayer::evaluate(STAPLTree *n, STAPLScopes &scopes)
{
  if (!n)
    throw fail(n, QStringLiteral("compiler error: bad tree tag"));
  switch (n->tag) {
  case T::Identifier:
    return variable(n, scopes)->valueSlot();
  case T::Number:
    return STAPLValue::makeScalar(n->value);
  case T::BitVector:
  case T::IntegerArrayLiteral:
    return n->valueSlot();
  case T::Equal:
  case T::NotEqual: {
    const STAPLValue a = evaluate(n->child(0), scopes);
    const STAPLValue b = evaluate(n->child(1), scopes);
    if (a.kind != b.kind)
      throw fail(n, QStringLiteral("incompatible type"));
    bool same;
    if (a.kind == STAPLValue::Scalar) {
      same = a.scalar == b.scalar;
    } else {
      same = true;
      const int length = std::max(a.data.size(), b.data.size());
      for (int i = 0; i < length && same; i++)
        same = a.data.value(i, 0) == b.data.value(i, 0);
    }
    return STAPLValue::makeScalar((n->tag == T::Equal) == same ? 1 : 0);
  }
  case T::Less:
  case T::LessEqual:
  case T::Greater:
  case T::GreaterEqual:
  case T::Plus:
  case T::Minus:
  case T::Times:
  case T::Divide:
  case T::Modulo:
  case T::BitAnd:
  case T::BitOr:
  case T::Xor:
  case T::ShiftLeft:
  case T::ShiftRight: {
    const int64_t a = evaluateInteger(n->child(0), scopes);
    const int64_t b = evaluateInteger(n->child(1), scopes);
    switch (n->tag) {
    case T::Less: return STAPLValue::makeScalar(a < b);
    case T::LessEqual: return STAPLValue::makeScalar(a <= b);
    case T::Greater: return STAPLValue::makeScalar(a > b);
    case T::GreaterEqual: return STAPLValue::makeScalar(a >= b);
    case T::Plus: return STAPLValue::makeScalar(wrap(a + b));
    case T::Minus: return STAPLValue::makeScalar(wrap(a - b));
    case T::Times: return STAPLValue::makeScalar(wrap(a * b));
    case T::Divide:
    case T::Modulo:
      if (b == 0)
        throw fail(n, QStringLiteral("division by zero"));
      // INT_MIN / -1 wraps like the other operators.
      return STAPLValue::makeScalar(wrap(n->tag == T::Divide ? a / b : a % b));
    case T::BitAnd: return STAPLValue::makeScalar(int32_t(a & b));
    case T::BitOr: return STAPLValue::makeScalar(int32_t(a | b));
    case T::Xor: return STAPLValue::makeScalar(int32_t(a ^ b));
    case T::ShiftLeft:
    case T::ShiftRight:
      if (b < 0 || b > 31)
        throw fail(n, QStringLiteral("bad shift count '%1'").arg(b));
      return STAPLValue::makeScalar(n->tag == T::ShiftLeft ? wrap(int64_t(uint32_t(a) << b)) : int32_t(a >> b));
    }
    break;
  }
  case T::LogicalAnd:
    if (!evaluateBoolean(n->child(0), scopes))
      return STAPLValue::makeScalar(0);
    return STAPLValue::makeScalar(evaluateBoolean(n->child(1), scopes));
  case T::LogicalOr:
    if (evaluateBoolean(n->child(0), scopes))
      return STAPLValue::makeScalar(1);
    return STAPLValue::makeScalar(evaluateBoolean(n->child(1), scopes));
  case T::Not:
    return STAPLValue::makeScalar(evaluateBoolean(n->child(0), scopes) ? 0 : 1);
  case T::Complement:
    return STAPLValue::makeScalar(~evaluateInteger(n->child(0), scopes));
  case T::Index: {
    const STAPLValue base = evaluate(n->child(0), scopes);
    if (base.kind == STAPLValue::Scalar)
      throw fail(n, QStringLiteral("indexed value is not an array"));
    STAPLTree *index = n->child(1);
    if (index && index->tag == T::Range) {
      int64_t first, second;
      if (!index->child(0)) {
        if (base.data.isEmpty())
          return STAPLValue::makeArray(base.kind, {});
        first = base.data.size() - 1;
        second = 0;
      } else {
        first = evaluateInteger(index->child(0), scopes);
        second = evaluateInteger(index->child(1), scopes);
      }
      const int64_t length = (first >= second ? first - second : second - first) + 1;
      if (length > maxRangeLength)
        throw fail(n, QStringLiteral("array range of %1 elements too large").arg(length));
      const int direction = first >= second ? 1 : -1;
      QVector<int32_t> out(static_cast<qsizetype>(length));
      for (int64_t k = 0; k < length; k++) {
        const int64_t at = second + k * direction;
        out[int(k)] = at >= 0 && at < base.data.size() ? base.data[int(at)] : 0;
      }
      return STAPLValue::makeArray(base.kind, out);
    }
    const int32_t at = evaluateInteger(index, scopes);
    return STAPLValue::makeScalar(at >= 0 && at < base.data.size() ? base.data[at] : 0);
  }
  default:
    break;
  }
  throw fail(n, QStringLiteral("compiler error: bad tree tag"));
}

void STAPLPlayer::assign(STAPLTree *target, const STAPLValue &value, STAPLScopes &scopes)
{
  if (!target)
    throw fail(target, QStringLiteral("compiler error: bad tree tag"));
  if (target->tag == T::Identifier) {
    STAPLTree *v = variable(target, scopes);
    if (v->child(0))
      throw fail(target, QStringLiteral("can't assign to whole array '%1', use '%1[]'").arg(v->text));
    if (value.kind != STAPLValue::Scalar)
      throw fail(target, QStringLiteral("can't assign array to scalar %1").arg(v->text));
    v->setValueSlot(value);
    return;
  }
  if (target->tag != T::Index)
    throw fail(target, QStringLiteral("compiler error: bad tree tag"));
  STAPLTree *v = variable(target->child(0), scopes);
  if (v->valueKind == STAPLValue::Scalar)
    throw fail(target, QStringLiteral("indexed value is not an array"));
  const int32_t size = v->value;
  const bool boolean = v->valueKind == STAPLValue::BooleanArray;
  STAPLTree *index = target->child(1);
  v->data.detach();
  if (index && index->tag == T::Range) {
    int32_t first, second;
    if (!index->child(0)) {
      first = size - 1;
      second = 0;
    } else {
      first = evaluateInteger(index->child(0), scopes);
      second = evaluateInteger(index->child(1), scopes);
    }
    if (first < 0 || first >= size || second < 0 || second >= size)
      throw fail(target, QStringLiteral("array index out of bounds"));
    const int length = (first >= second ? first - second : second - first) + 1;
    for (int j = 0; j < length; j++) {
      int32_t element = value.kind == STAPLValue::Scalar ? 0 : value.data.value(j, 0);
      if (boolean)
        element = element != 0;
      v->data[first >= second ? second + j : second - j] = element;
    }
    return;
  }
  const int32_t at = evaluateInteger(index, scopes);
  if (at < 0 || at >= size)
    throw fail(target, QStringLiteral("array index out of bounds"));
  if (value.kind != STAPLValue::Scalar)
    throw fail(target, QStringLiteral("bad type"));
  v->data[at] = boolean ? (value.scalar != 0) : value.scalar;
}

void STAPLPlayer::scan(STAPLTree *n, STAPLScopes &scopes)
{
  const bool ir = n->tag == T::IRSCAN;
  const int32_t length = evaluateInteger(n->child(0), scopes);
  if (length > maxScanBits)
    throw fail(n, QStringLiteral("scan length '%1' too large for ZephConnect").arg(length));
  if (length < 0)
    throw fail(n, QStringLiteral("bad scan length '%1'").arg(length));
  STAPLValue data = evaluateBits(n->child(1), scopes);
  data.data.resize(length);
  STAPLTree *compare = n->child(3);
  STAPLValue expected, mask;
  if (compare) {
    expected = evaluateBits(compare->child(0), scopes);
    mask = evaluateBits(compare->child(1), scopes);
    if (expected.data.size() < length)
      throw fail(n, QStringLiteral("compare data array length smaller than scan data array length"));
    if (mask.data.size() < length)
      throw fail(n, QStringLiteral("compare mask array length smaller than scan data array length"));
  }
  for (int i = 0; i < length; i++)
    chain_->fillScanChain(data.data[i] != 0, i, i);
  moveToState(T::IDLE);
  if (length > 0) {
    if (ir)
      chain_->scanIR(length, 1);
    else
      chain_->scanDR(length, 1);
    tapState_ = ir ? T::IRUPDATE : T::DRUPDATE;
  }
  moveToState(ir ? irStop_ : drStop_);
  QVector<int32_t> captured(length);
  for (int i = 0; i < length; i++)
    captured[i] = chain_->unpackScanChain(i, i) & 1;
  if (STAPLTree *capture = n->child(2))
    assign(capture->child(0), STAPLValue::makeArray(STAPLValue::BooleanArray, captured), scopes);
  if (compare) {
    int result = 1;
    for (int i = 0; i < length; i++)
      if (mask.data[i] && captured[i] != (expected.data[i] != 0))
        result = 0;
    assign(compare->child(2), STAPLValue::makeScalar(result), scopes);
  }
}

void STAPLPlayer::moveToState(int state)
{
  if (!T::isState(state))
    return;
  if (tapState_ == state) {
    switch (state) {
    case T::IDLE: case T::DRSHIFT: case T::DRPAUSE: case T::IRSHIFT: case T::IRPAUSE:
      chain_->setTMS(false);
      chain_->clockTCK();
      break;
    case T::RESET:
      chain_->setTMS(true);
      chain_->clockTCK();
      break;
    default:
      break;
    }
    return;
  }
  for (int i = 0; i < 9 && tapState_ != state; i++) {
    const bool tms = (tmsMask(tapState_) >> (state - T::RESET)) & 1;
    chain_->setTMS(tms);
    chain_->clockTCK();
    tapState_ = nextState(tapState_, tms);
  }
}
