#pragma once
// The dialogs that make and edit breakpoints: a source line (file chosen
// from the debugger's source files, line from its lines with code), and a
// function or data breakpoint (expression chosen from its symbols, with a
// trigger kind); both with the action and the hardware unit.

#include "TolmDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidgetItem;
class SymbolicDebuggerInterface;
class TolmListView;

// The rows of the breakpoint dialogs: the hardware check box and the action
// and unit combo boxes.
class BreakpointDialogBase : public TolmDialog
{
  Q_OBJECT
public:
  ~BreakpointDialogBase() override;
  QComboBox *actionCombo() const { return action_; }
  QComboBox *hardwareCombo() const { return hardware_; }
  QCheckBox *hardwareCheck() const { return useHardware_; }
  QLineEdit *edit() const { return edit_; }
  TolmListView *list() const { return list_; }
  QStringList listTexts() const;

public slots:
  void filter();
  virtual void selectionChanged(QTreeWidgetItem *item);
  void toggled(bool on);
  void actionChanged(const QString &action);

protected:
  BreakpointDialogBase(SymbolicDebuggerInterface *debugger, QWidget *parent, const QString &name,
                       const QString &heading);
  // The rows of the list before filtering.
  virtual QStringList items() const = 0;
  void addChoiceRows(class QGridLayout *grid, int row);
  void finish();

  SymbolicDebuggerInterface *debugger_;
  QLineEdit *edit_ = nullptr;
  TolmListView *list_ = nullptr;
  QComboBox *action_ = nullptr;
  QComboBox *hardware_ = nullptr;
  QCheckBox *useHardware_ = nullptr;
};

class SourceCodeBreakpointDialog : public BreakpointDialogBase
{
  Q_OBJECT
public:
  explicit SourceCodeBreakpointDialog(SymbolicDebuggerInterface *debugger, QWidget *parent = nullptr);
  QComboBox *lineCombo() const { return line_; }
  void selectionChanged(QTreeWidgetItem *item) override;

protected:
  QStringList items() const override;

private:
  QComboBox *line_;
};

class ExpressionBreakpointDialog : public BreakpointDialogBase
{
  Q_OBJECT
public:
  ExpressionBreakpointDialog(SymbolicDebuggerInterface *debugger, bool function, QWidget *parent = nullptr);
  bool isFunction() const { return function_; }
  QComboBox *triggerCombo() const { return trigger_; }

protected:
  QStringList items() const override;

private:
  bool function_;
  QComboBox *trigger_;
};
