// Code-list elements that several word sets compile, shared by the words
// and by the tests that build code lists by hand.
#pragma once

#include "pcode.h"

class CSDoSys;

// Runs the target now when it is immediate, else compiles a call to it.
class PPostponeRun : public pcode
{
public:
  explicit PPostponeRun(pcode *target) : target(target) {}
  void execute(ForthInterpreter &f, pcode *next) override;
  pcode *target;
};

class PDoRun : public pcode
{
public:
  explicit PDoRun(CSDoSys *doSys) : doSys(doSys) {}
  void execute(ForthInterpreter &f, pcode *next) override;
  CSDoSys *doSys;
};

// Starts a loop frame like PDoRun, but skips the loop when the index equals
// the limit.
class PQuestionDoRun : public PDoRun
{
public:
  using PDoRun::PDoRun;
  void execute(ForthInterpreter &f, pcode *next) override;
};

class PLoopRun : public pcode
{
public:
  explicit PLoopRun(CSDoSys *doSys) : doSys(doSys) { op = PcodeOp::Loop; }
  void execute(ForthInterpreter &f, pcode *next) override;
  CSDoSys *doSys;
};

class PPlusLoopRun : public pcode
{
public:
  explicit PPlusLoopRun(CSDoSys *doSys) : doSys(doSys) {}
  void execute(ForthInterpreter &f, pcode *next) override;
  CSDoSys *doSys;
};

// Drops the newest loop frame: compiled before the branch of LEAVE and
// before an EXIT inside loops.
class PUnloopRun : public pcode
{
public:
  void execute(ForthInterpreter &f, pcode *next) override;
};

class PIRun : public pcode
{
public:
  PIRun() { op = PcodeOp::LoopIndex; }
  void execute(ForthInterpreter &f, pcode *next) override;
};

class PJRun : public pcode
{
public:
  PJRun() { op = PcodeOp::OuterLoopIndex; }
  void execute(ForthInterpreter &f, pcode *next) override;
};

// A word of the registration table: its name, whether it is immediate and
// whether it may only be used while compiling.
struct ForthWordInfo
{
  const char *name;
  bool immediate;
  bool compileOnly;
};

// Every built-in word in registration order.
const ForthWordInfo *forthBuiltinWords(int *count);
