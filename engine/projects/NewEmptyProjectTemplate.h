#pragma once

#include "NewProjectTemplate.h"

// The plain template that makes an empty project of a type: the processor
// name is the first text, every other column the second.
class NewEmptyProjectTemplate : public NewProjectTemplate
{
public:
  NewEmptyProjectTemplate(QObject *parent, const QString &first, const QString &second,
                          const QString &description);
  ~NewEmptyProjectTemplate() override;
};
