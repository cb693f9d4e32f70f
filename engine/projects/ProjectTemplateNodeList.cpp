#include "ProjectTemplateNodeList.h"

#include <algorithm>

ProjectTemplateNodeList::~ProjectTemplateNodeList()
{
  for (ProjectTemplateNode *node : nodes_)
    delete node;
}

std::vector<ProjectTemplateNode *>::const_iterator
ProjectTemplateNodeList::lowerBound(const QString &name) const
{
  return std::lower_bound(nodes_.begin(), nodes_.end(), name,
                          [](const ProjectTemplateNode *node, const QString &key) {
                            return QString::compare(node->name, key, Qt::CaseSensitive) < 0;
                          });
}

void ProjectTemplateNodeList::insert(const QString &name, XMLElement *element)
{
  const auto at = lowerBound(name);
  nodes_.insert(at, new ProjectTemplateNode{name, element});
}

XMLElement *ProjectTemplateNodeList::find(const QString &name) const
{
  const auto at = lowerBound(name);
  return at != nodes_.end() && (*at)->name == name ? (*at)->element : nullptr;
}
