#pragma once
// The IDE's file dialog wrapper: a list of name filters, the directory and
// the filter to start the next dialog with, both remembered from the last
// accepted one (a chosen file of an extension no filter lists adds a
// filter for it).  Each dialog is a QFileDialog that lives while it runs.

#include <QObject>
#include <QPair>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

class FileDialog : public QObject
{
  Q_OBJECT
public:
  explicit FileDialog(QObject *parent = nullptr, const QString &name = QString());

  // Appends a filter; a pattern may hold several patterns separated by ";".
  void addFilter(const QString &pattern, const QString &description);
  const QList<QPair<QString, QString>> &filters() const { return filters_; }
  void setDirectory(const QString &path) { directory_ = path; }
  QString directory() const { return directory_; }
  // The 1-based number of the first filter whose pattern, or one of its
  // ";"-separated parts, equals the text; 0 when none.
  int filterIndex(const QString &pattern) const;
  void selectFilter(const QString &pattern);
  // The number of the filter the next dialog preselects (0: none).
  int currentFilter() const { return currentFilter_; }
  // Description, NUL, pattern, NUL for each filter that still fits (two
  // bytes kept in reserve), then one more NUL; the bytes written.
  int writeFilterPairs(char *buffer, int size) const;

  QStringList getOpenFileNames(bool mustExist, bool anyFile, const QString &startDirectory,
                               const QString &suggestedName, const QString &caption,
                               const QString &buttonText);
  QString getFileName(bool mustExist, bool anyFile, const QString &startDirectory, const QString &suggestedName,
                      const QString &caption, const QString &buttonText);
  QStringList run(bool mustExist, bool multiple, bool anyFile, const QString &startDirectory,
                  const QString &suggestedName, const QString &caption, const QString &buttonText);

  // How a dialog is run (QDialog::exec by default); tests install their
  // own.  Returns the previous one.
  typedef std::function<int(QFileDialog *dialog)> Runner;
  static Runner setRunner(Runner runner);

  // Sizes the dialog's detail columns to what they show once its directory
  // is read, widening the dialog as far as its screen allows.
  static void fitColumnsToContents(QFileDialog *dialog);

private:
  QWidget *parentWidget() const;
  QList<QPair<QString, QString>> filters_;
  int currentFilter_ = 2;
  QString directory_;
};
