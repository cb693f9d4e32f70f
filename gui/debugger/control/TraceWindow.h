#pragma once
// The execution trace window: a page of the debugger's trace entries
// (exceptions, sleep, samples, errors, data accesses, instrumentation),
// filtered by kind, trace source and symbols, with per-exception timing.

#include "DisplayWindow.h"
#include "TraceStatistics.h"
#include "TolmListViewItem.h"

#include <QMap>

class QComboBox;
class QDomDocument;
class QDomElement;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TolmLineEdit;

class TListViewItem : public TolmListViewItem
{
public:
  TListViewItem(QTreeWidget *list, int kind, uint32_t sequence, uint32_t address, uint64_t timestamp,
                const QString &text);
  int kind;
  uint32_t sequence;
  uint32_t address;
  uint32_t duration = 0;
  bool looked = false;
  int compare(const QTreeWidgetItem *other, int column) const override;
};

class TraceWindow : public DisplayWindow
{
  Q_OBJECT
public:
  enum Kind : uint32_t {
    Samples = 0x1, Errors = 0x2, Exceptions = 0x118, Sleep = 0x80, Instrumentation = 0x200, DataTrace = 0x1800,
    Timing = 0x400
  };

  TraceWindow(DebugWindowHost *host, QWidget *parent = nullptr);

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  // The progress picture in the empty list; true when it was redrawn (the
  // split moved since the last one drawn).
  bool showProgress(const QString &text, double fraction);
  void addPopupItems(TolmPopupMenu *menu) override;

  TolmListView *listView() const { return list_; }
  uint32_t kindMask() const { return mask_; }
  const TraceStatistics &statistics() const { return statistics_; }
  QMenu *statisticsMenu() const { return statsMenu_; }
  QLineEdit *startField() const;
  QLineEdit *displayField() const;
  QLineEdit *filterField() const { return filter_; }
  QToolButton *kindButton(uint32_t kind) const { return buttons_.value(kind); }
  // Row texts, columns joined by " | ".
  QStringList rowTexts() const;

  void applyTraceEnabled();
  void save(QDomDocument &document, QDomElement &parent) const;
  void restore(const QDomElement &parent);
  bool traceEnabledFlag() const { return enabled_; }

signals:
  // Show the code at the address (the main window's locate to PC).
  void locateAddress(uint32_t address);

public slots:
  void reset() override;
  void reverseOrder();
  void gotoSource(QTreeWidgetItem *item);
  void only(uint32_t kind);
  void goBack();
  void goForward();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void toggleKind(uint32_t kind, bool on);
  void fillAddress(TListViewItem *item);
  void rebuildStatistics();

  bool enabled_ = true;
  uint32_t mask_ = 0xFFFFFFFFu;
  TolmListView *list_;
  QMap<uint32_t, QToolButton *> buttons_;
  QComboBox *source_;
  QLabel *sourceLabel_;
  TolmLineEdit *start_;
  TolmLineEdit *display_;
  QLineEdit *filter_;
  QToolButton *filterMode_;
  int filterFlag_ = 0;
  QToolButton *statsButton_;
  QMenu *statsMenu_;
  TraceStatistics statistics_;
};

// Grouped decimal: "," between groups of three digits.
QString groupedDecimal(uint64_t value);
