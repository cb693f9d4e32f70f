#pragma once

#include "HistoryWindow.h"

// The error list: a history window over its own store of the diagnostics
// (notes, warnings and errors) of builds and checks.
class ErrorsWindow : public HistoryWindow
{
  Q_OBJECT
public:
  explicit ErrorsWindow(QWidget *parent, const QString &title = QStringLiteral("Error List"),
                        const QString &name = QStringLiteral("$ide_errors_window"));

public slots:
  // Empties the list and its store.
  void clear();
};

// Adds a diagnostic to the error list: only bookmarks of a kind above 0
// (note, warning or error); others are ignored.
void addDiagnosticEntry(ErrorsWindow *window, const Bookmark &bookmark);
