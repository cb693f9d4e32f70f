#include "VariableListBuilder.h"

VariableListBuilder::~VariableListBuilder() = default;

void VariableListBuilder::begin(const EvaluationContext &, const ExpressionValue &)
{
}

int VariableListBuilder::pointerDisplay(const QString &, const QString &, uint32_t, uint32_t &)
{
  return ShowPointer;
}

int VariableListBuilder::arrayDisplay(const QString &, const QString &, uint32_t &)
{
  return ByElement;
}

void VariableListBuilder::note()
{
}

const void *VariableListBuilder::listTemplate(const QString &)
{
  return nullptr;
}
