#pragma once

#include "XMLDocument.h"

class QString;

// An XMLDocument that takes its file paths as QString.
class QXMLDocument : public XMLDocument
{
public:
  explicit QXMLDocument(bool keepCharacterData = false);
  ~QXMLDocument() override;

  // The same as XMLDocument::load.
  bool loadFile(const QString &path);
};
