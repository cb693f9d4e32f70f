#pragma once
// The environment options dialog: one page per settings page, each a grid
// of its options, a search box that filters every page at once, and the
// code editor's colour schemes on a last page.  OK applies the form editors
// and saves the settings; Cancel puts back every option changed while the
// dialog was open, so the settings file stays as it was.

#include "PageDialog.h"

#include <QList>
#include <QMap>

#include <functional>

class EnvironmentPropertyOptionsWidget;
class EnvironmentPropertyValue;
class EnvironmentSettings;
class PropertyAcceptorInterface;
class PropertyValueList;
class SearchBox;

class EnvironmentOptionsDialog : public PageDialog
{
  Q_OBJECT
public:
  explicit EnvironmentOptionsDialog(QWidget *parent = nullptr, EnvironmentSettings *settings = nullptr);
  ~EnvironmentOptionsDialog() override;

  // The page shown last in this run of the program ("Environment" at first).
  static QString rememberedPage();
  static void setRememberedPage(const QString &name);
  void showRememberedPage();
  int pageCount() const { return int(optionPages_.size()) + (colorPage_ ? 1 : 0); }

  // The page of the code editor's colour schemes, made by the editor.
  static void setColorSchemePageFactory(std::function<QWidget *(QWidget *parent)> factory);

  SearchBox *searchBox() const { return search_; }
  EnvironmentPropertyOptionsWidget *optionsPage(const QString &name) const { return optionPages_.value(name); }
  QStringList pageNames() const { return optionPages_.keys(); }
  const QList<PropertyAcceptorInterface *> &acceptors() const { return acceptors_; }

public slots:
  void accept() override;
  void reject() override;
  // Applies every form editor of the dialog.
  void update();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void restoreChangedOptions();
  // Keeps the dialog, with its frame, on the available area of its screen.
  void fitToScreen();

  EnvironmentSettings *settings_;
  SearchBox *search_ = nullptr;
  QMap<QString, EnvironmentPropertyOptionsWidget *> optionPages_;
  QWidget *colorPage_ = nullptr;
  QList<PropertyAcceptorInterface *> acceptors_;
  // Each option's text in its settings file when the dialog opened (a
  // marker for "not set").
  QMap<EnvironmentPropertyValue *, QString> stored_;
  // The shown options of each page: those with a name to show.
  QList<PropertyValueList *> shown_;
};
