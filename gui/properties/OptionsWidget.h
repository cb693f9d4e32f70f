#pragma once
// A form of option editors: rows of a label and up to four widgets, headings,
// separators, and optionally a grid filled row by row or column by column.
// Each add operation makes the acceptor that fits a value's type.

#include <QWidget>

class PropertyValue;
class QGridLayout;
class QLabel;
class QVBoxLayout;

class OptionsWidget : public QWidget
{
  Q_OBJECT
public:
  explicit OptionsWidget(QWidget *parent = nullptr, const QString &name = QString());

  // Builds the form on first display (the page dialog calls it once).
  virtual void initialise();
  bool isInitialised() const { return initialised_; }
  void setInitialised() { initialised_ = true; }

  void addWidget(QWidget *widget, int stretch = 0);
  void addRow(QWidget *label, QWidget *w1 = nullptr, QWidget *w2 = nullptr, QWidget *w3 = nullptr,
              QWidget *w4 = nullptr);
  void addHeading(const QString &text);
  void addStretch();
  void addSeparator();
  void beginGrid(int columns, bool extraColumn);
  void beginColumns(int rows, bool extraColumn);
  void endGrid();
  QLayout *currentLayout() const;
  QVBoxLayout *mainLayout() const { return main_; }

  void addBooleanProperty(PropertyValue *value);
  void addIntegerRangeProperty(PropertyValue *value);
  void addStringProperty(PropertyValue *value);
  void addStringListProperty(PropertyValue *value);
  void addEnumerationProperty(PropertyValue *value);
  void addFixedPitchFontProperty(PropertyValue *value);
  void addRadioButtonProperty(PropertyValue *value, bool vertical);
  void addPathProperty(PropertyValue *value, int mode, int flags);
  // By the value's type; some types get nothing.
  void addProperty(PropertyValue *value);

  // The label of a value: "Short description" in sentence case, ":" and
  // four blanks.
  static QString labelText(const PropertyValue *value);

private:
  QLabel *label(const PropertyValue *value);

  QVBoxLayout *main_;
  QGridLayout *grid_ = nullptr;
  QGridLayout *columns_ = nullptr;
  int column_ = 0;
  int row_ = 0;
  int gridColumns_ = 0;
  int gridRows_ = 0;
  bool extraColumn_ = false;
  bool initialised_ = false;
};
