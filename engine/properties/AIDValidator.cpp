/*
 * Passes the limit of 16 to HexValidator, which does the validating.
 */
#include "AIDValidator.h"

AIDValidator::AIDValidator(const QString &objectName) : HexValidator(16, objectName)
{
}
