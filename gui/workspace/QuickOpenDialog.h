#pragma once

#include "TolmFrame.h"
#include "VirtualStore.h"

class QAction;
class QListWidgetItem;
class QToolButton;
class QVBoxLayout;
class SearchBox;
class TolmLineEdit;
class TolmListBox;
class WidgetStrip;

// The quick-open popup: a search field over the entries of a places store.
// Typing narrows the list; Return opens a file or enters a folder; "$"
// shows the macros, "~" the home folder; the strip moves between places.
class QuickOpenDialog : public TolmFrame
{
  Q_OBJECT
public:
  QuickOpenDialog(const StoreLocation &initial, HistoryManager *files, HistoryManager *projects,
                  const VirtualStoreSources &sources, QWidget *parent, const QString &name = QStringLiteral("QuickOpen"),
                  Qt::WindowFlags flags = Qt::Popup);

  ~QuickOpenDialog() override;

  VirtualStore *store() { return &store_; }
  TolmLineEdit *searchField() const { return field_; }
  TolmListBox *listBox() const { return list_; }
  WidgetStrip *strip() const { return strip_; }
  QAction *placeAction(int type) const { return type >= 0 && type < 18 ? places_[type] : nullptr; }
  QAction *upAction() const { return up_; }
  QToolButton *backButton() const { return back_; }
  QToolButton *forwardButton() const { return forward_; }
  // The rows' texts, in order.
  QStringList rowTexts() const;
  int currentRow() const;

  static constexpr int MaximumRows = 20;

public slots:
  void textChanged();
  void matchActivated(int row);
  void itemClicked(QListWidgetItem *item);
  void listBoxOnItem(QListWidgetItem *item);
  bool close();
  void refreshVisuals();
  void actionSelected();
  void cdUp();

signals:
  // A file was chosen: the main window opens it.
  void fileChosen(const QString &path);
  // Ctrl+O: the project open dialog replaces the popup.
  void projectOpenRequested();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void refreshMatches();
  void setRow(int row);
  void clearSilently();

  VirtualStore store_;
  TolmLineEdit *field_ = nullptr;
  TolmListBox *list_ = nullptr;
  SearchBox *search_ = nullptr;
  QVBoxLayout *layout_ = nullptr;
  QString filter_;
  QToolButton *forward_ = nullptr;
  QToolButton *back_ = nullptr;
  QAction *places_[18] = {};
  QAction *up_ = nullptr;
  WidgetStrip *strip_ = nullptr;
};
