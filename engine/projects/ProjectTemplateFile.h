#pragma once

#include "XMLPP2.h"

// One loaded, preprocessed project-templates file.  The preprocessor's
// messages go to the warning channel.
class ProjectTemplateFile : public XMLPP2
{
public:
  explicit ProjectTemplateFile(const QString &path);
  ~ProjectTemplateFile() override;

  void warning(const QString &message) override;
  void message(const QString &text);

  QString path;
};
