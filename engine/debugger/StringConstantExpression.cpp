#include "StringConstantExpression.h"

StringConstantExpression::StringConstantExpression(const ExpressionValue &value) : ConstantExpression(value) {}
