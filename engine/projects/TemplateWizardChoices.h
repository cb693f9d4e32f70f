#pragma once

#include <QList>

// What the user chose on a template's wizard pages: one flag per offered
// file or folder and per offered configuration, in the order they were
// offered (missing flags count as checked, as the pages show them), and the
// "import all files" box.
struct TemplateWizardChoices
{
  QList<bool> files;
  QList<bool> configurations;
  bool importAllFiles = false;

  static bool checked(const QList<bool> &flags, int index)
  {
    return index >= flags.size() || flags[index];
  }
};
