#include "FloatConstantExpression.h"

FloatConstantExpression::FloatConstantExpression(const ExpressionValue &value) : ConstantExpression(value) {}
