#pragma once
// The type-to-narrow popup over the methods (mode 1) or the #include lines
// (mode 0) of an editor's file: moving through the list shows each place
// in the editor, choosing one goes there (an include line opens its file).

#include "ChoiceNarrowingWidget.h"

#include <QPointer>
#include <functional>

class CodeEdit;
class MethodMatcher;

class CodeEditFindMethodDialog : public ChoiceNarrowingWidget {
  Q_OBJECT
public:
  CodeEditFindMethodDialog(int mode, CodeEdit *editor, QWidget *parent = nullptr, const QString &name = QString(),
                           Qt::WindowFlags flags = {});
  CodeEdit *editor() const { return editor_; }
  const MethodMatcher *matcher() const { return matcher_; }

  // Finds the file of an include name: (name, angle brackets, the including
  // file's directory) -> the path, empty when none; unset while no solution
  // is loaded.
  typedef std::function<QString(const QString &name, bool angle, const QString &directory)> IncludeFinder;
  static void setIncludeFinder(IncludeFinder finder);
  // Opens a place with snap-back: (file, 1-based line, text to select).
  // Unset, the editor's own file is shown in the editor.
  typedef std::function<void(const QString &path, int line, const QString &select)> PlaceOpener;
  static void setPlaceOpener(PlaceOpener opener);

public slots:
  void itemClicked(QListWidgetItem *item) override;
  void syncItem(int index) override;

private:
  CodeEditFindMethodDialog(MethodMatcher *matcher, CodeEdit *editor, QWidget *parent, const QString &name,
                           Qt::WindowFlags flags);
  QPointer<CodeEdit> editor_;
  MethodMatcher *matcher_;
};
