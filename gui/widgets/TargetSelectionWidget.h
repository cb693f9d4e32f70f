#pragma once
// A search field above a grouped list of target connection names: each
// group's names sorted under its title; typing narrows the list.  Used in
// dialogs and as the popup chooser of property rows.

#include "TolmFrame.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

class QListWidgetItem;
class QVBoxLayout;
class SearchBox;
class TolmLineEdit;
class TolmListBox;
class WidgetSeparator;

class TargetSelectionWidget : public TolmFrame {
  Q_OBJECT
public:
  // Group titles: empty, or one per name.
  TargetSelectionWidget(bool framed, bool adjustHeight, bool singleClick, const QStringList &names,
                        const QStringList &groupTitles, QWidget *parent = nullptr, const QString &name = QString(),
                        Qt::WindowFlags flags = Qt::WindowFlags());
  void updateMatches(const QString &nameToSelect = QString());
  SearchBox *searchBox() const { return search_; }
  TolmLineEdit *lineEdit() const { return edit_; }
  TolmListBox *list() const { return list_; }
  QString chosenName() const { return chosen_; }
  void setMargin(int margin);

public slots:
  void textChanged();
  void matchActivated(int index);
  void itemClicked(QListWidgetItem *item);
  void itemDoubleClicked(QListWidgetItem *item);
  void syncItem(int) {}
  void listBoxOnItem(QListWidgetItem *item);
  bool close();

signals:
  void selected(const QString &name);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  bool isTitle(int row) const;
  int entryAtOrAbove(int row) const;
  int entryAtOrBelow(int row) const;
  void choose(QListWidgetItem *item, bool always);

  TolmLineEdit *edit_ = nullptr;
  TolmListBox *list_ = nullptr;
  SearchBox *search_ = nullptr;
  QVBoxLayout *layout_ = nullptr;
  QList<QPair<QString, QString>> entries_;
  QMap<QString, QStringList> groups_;
  QString chosen_;
  bool adjustHeight_ = false;
  bool singleClick_ = false;
  int maxRows_ = 20;
  WidgetSeparator *separator_ = nullptr;
  bool framed_ = false;
};
