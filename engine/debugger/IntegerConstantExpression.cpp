#include "IntegerConstantExpression.h"

IntegerConstantExpression::IntegerConstantExpression(const ExpressionValue &value) : ConstantExpression(value) {}
