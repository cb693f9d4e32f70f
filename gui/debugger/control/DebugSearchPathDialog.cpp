/*
 * Builds a dialog around two path lists, a file map and a check box, fills them from the
 * constructor's arguments and reads them back through the getters. The getters ask the widgets
 * each time and keep no result of their own, so they reflect the edits so far and must be called
 * while the dialog still exists. Whether it was accepted or cancelled makes no difference to what
 * they return.
 */
#include "DebugSearchPathDialog.h"

#include "PathMapEdit.h"
#include "QPathListEdit.h"
#include "TolmFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

DebugSearchPathDialog::DebugSearchPathDialog(const QStringList &globalPath, const QStringList &sessionPath,
                                             const SourcePathMap &map, bool useRoots, QWidget *parent)
  : TolmDialog(parent, QStringLiteral("Debug Search Dialog"), true, QStringLiteral("Debug Search Dialog"),
               QSize(630, 480))
{
  setWindowTitle(QStringLiteral("Debug Search Paths"));
  setHeading(QStringLiteral("Debug Search Paths"));
  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  main->setSpacing(4);
  global_ = new QPathListEdit(mainFrame());
  global_->setLabelText(QStringLiteral("&Global Search Path:"));
  global_->setPathList(globalPath);
  session_ = new QPathListEdit(mainFrame());
  session_->setLabelText(QStringLiteral("Project &Session Search Path:"));
  session_->setPathList(sessionPath);
  auto *mapLabel = new QLabel(QStringLiteral("Project Session File &Map:"), mainFrame());
  mapEdit_ = new PathMapEdit(map, mainFrame(), QStringLiteral("DebugSearchPathMap"));
  // The buddy makes the label's mnemonic, Alt+M, move the focus to the map editor.
  mapLabel->setBuddy(mapEdit_);
  main->addWidget(global_, 1);
  main->addWidget(session_, 1);
  main->addSpacing(4);
  main->addWidget(mapLabel);
  // The stretch factors 1, 1 and 2 share out the spare height, so the map tends to get as much of
  // it as both path lists together.
  main->addWidget(mapEdit_, 2);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  auto *option = new QHBoxLayout(optionFrame());
  option->setContentsMargins(11, 4, 11, 4);
  roots_ = new QCheckBox(QStringLiteral("Use matching root directories"), optionFrame());
  roots_->setChecked(useRoots);
  option->addWidget(roots_);
  option->addStretch();
  global_->textEdit()->setFocus();
}

QStringList DebugSearchPathDialog::globalSearchPath() const { return global_->pathList(); }
QStringList DebugSearchPathDialog::sessionSearchPath() const { return session_->pathList(); }
SourcePathMap DebugSearchPathDialog::pathMap() const { return mapEdit_->pathMap(); }
bool DebugSearchPathDialog::useMatchingRoots() const { return roots_->isChecked(); }
