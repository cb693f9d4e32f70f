#pragma once
// The path field of property editors and dialogs: a search box with a
// "Browse" badge over a popup list of the file or directory names that
// complete the typed path; choosing one puts it into the field, and the
// badge opens the file dialog.

#include "TolmFrame.h"

#include <functional>
#include <memory>

class FileMatcher;
class QListWidgetItem;
class SearchBox;
class TolmLineEdit;
class TolmListBox;

class FileSelectorComboBox : public TolmFrame {
  Q_OBJECT
public:
  enum Mode { Files = 0, Directories = 1 };
  explicit FileSelectorComboBox(int mode = Files, QWidget *parent = nullptr, const QString &name = QString());
  ~FileSelectorComboBox() override;

  TolmLineEdit *lineEdit() const { return edit_; }
  TolmListBox *popupList() const { return list_.get(); }
  SearchBox *searchBox() const { return search_; }
  bool isEdited() const { return edited_; }
  int mode() const { return mode_; }
  virtual void setText(const QString &text);
  virtual QString text() const;

  // The file dialog browse() asks (mode, start text, parent); the default
  // runs QFileDialog.  Tests install their own.  Returns the previous one.
  typedef std::function<QString(int mode, const QString &start, QWidget *parent)> FileDialog;
  static FileDialog setFileDialog(FileDialog dialog);

public slots:
  void textChanged();
  void matchActivated(int index);
  void itemHighlighted(QListWidgetItem *item);
  void itemClicked(QListWidgetItem *item);
  void browse();

signals:
  void fileSelected();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void putText(const QString &text);
  TolmLineEdit *edit_ = nullptr;
  std::unique_ptr<TolmListBox> list_;
  SearchBox *search_ = nullptr;
  std::unique_ptr<FileMatcher> matcher_;
  int mode_ = Files;
  bool edited_ = false;
};
