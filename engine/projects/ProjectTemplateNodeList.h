#pragma once

#include "ProjectTemplateNode.h"

#include <vector>

// Index entries sorted by name (UTF-16 code units), equal names allowed.
// A new entry goes in front of the entries of an equal name, so a lookup
// finds the one indexed last.  The list owns its nodes.
class ProjectTemplateNodeList
{
public:
  ProjectTemplateNodeList() = default;
  ProjectTemplateNodeList(const ProjectTemplateNodeList &) = delete;
  ProjectTemplateNodeList &operator=(const ProjectTemplateNodeList &) = delete;
  ~ProjectTemplateNodeList();

  void insert(const QString &name, XMLElement *element);
  // The element of exactly that name indexed last, or null.
  XMLElement *find(const QString &name) const;

  int size() const { return int(nodes_.size()); }
  const ProjectTemplateNode *at(int index) const { return nodes_[size_t(index)]; }

private:
  std::vector<ProjectTemplateNode *>::const_iterator lowerBound(const QString &name) const;

  std::vector<ProjectTemplateNode *> nodes_;
};
