#pragma once

#include <QString>

class XMLElement;

// One entry of a template index: the key and the indexed element (which
// its file's document owns).
struct ProjectTemplateNode
{
  QString name;
  XMLElement *element = nullptr;
};
