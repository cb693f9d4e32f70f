/*
 * Fills the list's columns from two texts; as projectType_ takes the second one too, the inherited
 * createProject makes a project of that type.
 */
#include "NewEmptyProjectTemplate.h"

NewEmptyProjectTemplate::NewEmptyProjectTemplate(QObject *parent, const QString &first,
                                                 const QString &second,
                                                 const QString &description)
  : NewProjectTemplate(parent)
{
  cpuName_ = first;
  cpuManufacturer_ = boardName_ = boardManufacturer_ = projectType_ = second;
  description_ = description;
}

NewEmptyProjectTemplate::~NewEmptyProjectTemplate() = default;
