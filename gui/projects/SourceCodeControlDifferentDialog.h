#pragma once
// The question what to do with a local file that differs from the
// repository: overwrite it with the repository's copy, leave it, or (when
// offered) let the provider merge the two; optionally the same answer for
// every later file of the operation.

#include "TolmDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;

class SourceCodeControlDifferentDialog : public TolmDialog
{
  Q_OBJECT
public:
  enum Choice { Overwrite = 0, Leave = 1, ProviderMerge = 2 };

  SourceCodeControlDifferentDialog(QWidget *parent, const QString &heading, const QString &text, bool withMerge);

  // The chosen answer (Overwrite until the user picks another).
  int choice() const;
  bool applyToAll() const;
  QButtonGroup *choices() const { return choices_; }
  QCheckBox *applyToAllBox() const { return applyToAll_; }
  QLabel *textLabel() const { return text_; }

private:
  QButtonGroup *choices_ = nullptr;
  QCheckBox *applyToAll_ = nullptr;
  QLabel *text_ = nullptr;
};
