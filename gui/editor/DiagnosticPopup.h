#pragma once
// The floating note beside the caret that shows one build diagnostic (a
// note, a warning or an error) when the user goes to it: its icon, its
// message and, for a message that ends in a bracketed option name, a badge
// with that name.  One exists at a time for the whole program; it never
// takes the focus.

#include "WidgetStrip.h"

#include <QPointer>

class Bookmark;
class CodeEdit;
class TextIconLabel;
class QToolButton;

class DiagnosticPopup : public WidgetStrip {
  Q_OBJECT
public:
  // Shows the diagnostic at the editor's caret, closing any other popup;
  // nothing (null) for a bookmark below the note kind.
  static DiagnosticPopup *showFor(CodeEdit *editor, const Bookmark &bookmark, bool bold);
  static DiagnosticPopup *current();
  static bool isOpen();
  // Hides the popup and deletes it later.
  static void closePopup();
  // "message [option]": the message without the blank and the bracketed
  // name, and the name; a text without one is the message alone.
  static void splitOption(const QString &text, QString *message, QString *option);

  TextIconLabel *label() const { return label_; }
  // Null when the message names no option.
  QToolButton *optionButton() const { return option_; }

private:
  explicit DiagnosticPopup(QWidget *parent);
  TextIconLabel *label_ = nullptr;
  QToolButton *option_ = nullptr;
  static QPointer<DiagnosticPopup> current_;
};
