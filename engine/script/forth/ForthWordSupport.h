// Helpers for the files that implement the built-in words: each word is one
// class whose execute performs it, and each file lists its classes in a
// table of factories by name that the registration uses.
#pragma once

#include "ForthInterpreter.h"
#include "ForthWords.h"

#define FORTH_WORD(Class)                                                                                              \
  class Class final : public pcode                                                                                     \
  {                                                                                                                    \
  public:                                                                                                              \
    void execute(ForthInterpreter &f, pcode *next) override;                                                           \
  };                                                                                                                   \
  void Class::execute([[maybe_unused]] ForthInterpreter &f, [[maybe_unused]] pcode *next)

// The same for a word the inner interpreter also runs in its own loop.
#define FORTH_OP_WORD(Class, opcode)                                                                                   \
  class Class final : public pcode                                                                                     \
  {                                                                                                                    \
  public:                                                                                                              \
    Class() { op = opcode; }                                                                                           \
    void execute(ForthInterpreter &f, pcode *next) override;                                                           \
  };                                                                                                                   \
  void Class::execute([[maybe_unused]] ForthInterpreter &f, [[maybe_unused]] pcode *next)

struct ForthWordFactory
{
  const char *name;
  pcode *(*make)();
};

#define FORTH_FACTORY(name, Class)                                                                                     \
  {                                                                                                                    \
    name, []() -> pcode * { return new Class; }                                                                        \
  }

extern const ForthWordFactory forthCoreFactories[];
extern const ForthWordFactory forthControlFactories[];
extern const ForthWordFactory forthDictionaryFactories[];
extern const ForthWordFactory forthTextFactories[];

// Compiles a fresh element of the class that implements DROP or ".".
pcode *newDropElement();
pcode *newDotElement();
pcode *newStoreElement();
