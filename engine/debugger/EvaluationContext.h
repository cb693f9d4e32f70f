#pragma once

#include <QString>

class Frame;

// Where an expression is evaluated: a call frame, or a source line whose
// first code address gives the scope.
struct EvaluationContext
{
  QString text;  // kept for the caller
  Frame *frame = nullptr;
  QString sourceFile;
  int line = 0;
};
