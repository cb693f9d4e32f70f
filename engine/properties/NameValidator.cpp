/*
 * Keeps the validator's name and supplies a fix-up that changes nothing.
 */
#include "NameValidator.h"

NameValidator::NameValidator(const QString &objectName) : objectName_(objectName)
{
}

NameValidator::~NameValidator() = default;

void NameValidator::fixup(QString &) const
{
}
