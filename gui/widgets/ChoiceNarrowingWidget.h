#pragma once
// A type-to-narrow chooser: a search field above the list of the matches a
// match iterator gives for the typed text.  In its popup form it sits in a
// menu and closes when a choice is made or Escape is pressed.  While
// nothing matches, the field shows a red "No match" badge.

#include "MatchIterator.h"
#include "TolmFrame.h"

#include <memory>

class QListWidgetItem;
class QVBoxLayout;
class SearchBox;
class TolmLineEdit;
class TolmListBox;

class ChoiceNarrowingWidget : public TolmFrame {
  Q_OBJECT
public:
  // Takes the iterator over.  Bit 0 of the options: the popup form.
  ChoiceNarrowingWidget(MatchIterator *iterator, QWidget *parent = nullptr, const QString &name = QString(),
                        int options = 0);
  ~ChoiceNarrowingWidget() override;

  SearchBox *searchBox() const { return search_; }
  TolmLineEdit *lineEdit() const { return edit_; }
  TolmListBox *list() const { return list_; }
  bool isPopup() const { return popup_; }
  void updateMatches(bool allowDuplicates);
  void setMargin(int margin);

public slots:
  void textChanged();
  void matchActivated(int index);
  virtual void itemClicked(QListWidgetItem *item);
  virtual void syncItem(int index);
  void listBoxOnItem(QListWidgetItem *item);
  bool close();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void moveTo(int row);
  TolmLineEdit *edit_ = nullptr;
  TolmListBox *list_ = nullptr;
  SearchBox *search_ = nullptr;
  std::unique_ptr<MatchIterator> iterator_;
  QVBoxLayout *layout_ = nullptr;
  bool popup_ = false;
  QString noMatch_ = QStringLiteral("No match");
};
