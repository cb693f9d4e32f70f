#pragma once
// The expected and the read-back contents of target memory after a failed
// verify, each a hexadecimal dump of load-file sections, compared line by
// line with a tool bar stepping through the differing lines.

#include "TolmDialog.h"

#include <QList>
#include <QStringList>

class LoadFileInterface;
class LoadFileSectionInterface;
class QAction;
class QToolBar;
class SimpleTextDiffWidget;

// Appends the dump of the sections to out: a title line where the section
// name changes, 16 bytes a line on alternating backgrounds, and a closing
// line after each section.
void formatSectionDump(const QList<LoadFileSectionInterface *> &sections, int addressDigits, QStringList &out);

class VerifyDiffDialog : public TolmDialog {
  Q_OBJECT
public:
  VerifyDiffDialog(const QString &leftTitle, const QList<LoadFileSectionInterface *> &leftSections,
                   const QString &rightTitle, const QList<LoadFileSectionInterface *> &rightSections,
                   int addressDigits);
  VerifyDiffDialog(const QString &leftTitle, LoadFileInterface *leftFile, const QString &rightTitle,
                   LoadFileInterface *rightFile, int addressDigits, QWidget *parent = nullptr);

  SimpleTextDiffWidget *diffWidget() const { return diff_; }
  QToolBar *toolBar() const { return toolBar_; }
  QAction *nextAction() const { return next_; }
  QAction *previousAction() const { return previous_; }

private:
  void build(const QString &leftTitle, const QString &rightTitle);

  QToolBar *toolBar_ = nullptr;
  SimpleTextDiffWidget *diff_ = nullptr;
  QAction *next_ = nullptr;
  QAction *previous_ = nullptr;
};
