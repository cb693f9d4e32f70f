#pragma once
// A line edit of a file or directory path with a "Browse" button and, when
// asked, an "Open" button that opens the file in the IDE.

#include "PropertyAcceptorInterface.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

class PathEditPropertyAcceptor : public QWidget, public PropertyAcceptorInterface
{
  Q_OBJECT
public:
  enum Flag { OpenButton = 1 };
  // Mode 0 selects a file, anything else a directory.
  PathEditPropertyAcceptor(int mode, int flags, const QString &filter, const QString &caption, QWidget *parent,
                           PropertyValue *value);
  QString text() const;
  QLineEdit *lineEdit() const { return edit_; }
  QToolButton *browseButton() const { return browse_; }
  QToolButton *openButton() const { return open_; }
  void apply() override;

  // The file dialog browse() runs (mode, start, filter, caption, parent);
  // tests install their own.  Returns the previous one.
  typedef QString (*Chooser)(int mode, const QString &start, const QString &filter, const QString &caption,
                             QWidget *parent);
  static Chooser setChooser(Chooser chooser);

public slots:
  void browse();
  void open();

protected:
  void changeEvent(QEvent *event) override;

private:
  int mode_;
  QString filter_, caption_;
  QLineEdit *edit_;
  QToolButton *browse_;
  QToolButton *open_ = nullptr;
};
