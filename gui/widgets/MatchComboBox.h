#pragma once
// An editable combo box whose drop-down list holds the matches a match
// iterator gives for its text, as in the debugger's address fields.

#include "MatchIterator.h"
#include "TolmLineEdit.h"

#include <memory>

class TolmListBox;

class MatchComboBox : public TolmComboBox {
  Q_OBJECT
public:
  // The iterator is not taken over.
  MatchComboBox(MatchIterator *iterator, QWidget *parent = nullptr, const QString &name = QString());
  ~MatchComboBox() override;
  void refreshMatches();
  TolmListBox *matchList() const { return list_.get(); }
  void showPopup() override;
  void hidePopup() override;
  bool isPopupShown() const;

public slots:
  void matchActivated(int index);
  void refreshMatchesAndPopup();

signals:
  void matchActivated(const MatchData &match);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void resetList();
  MatchIterator *iterator_;
  std::unique_ptr<TolmListBox> list_;
};
