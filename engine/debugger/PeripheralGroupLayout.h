#pragma once
// How the groups panel of the registers window lays out the switches of the
// peripheral groups: the names sorted so that numbered names follow their
// numbers (GPIO2 before GPIO10), split into runs of related names (UART0 to
// UART29, PORTA and PORTB, ADC and ADC_1), and the runs placed in columns of
// at most 24 switches, a run moving to a new column when it does not fit.

#include <QList>
#include <QString>
#include <QStringList>

namespace PeripheralGroupLayout
{
constexpr int maximumColumnSwitches = 24;

// Sorts in place by pairwise exchange.
void sortNames(QStringList &names);
// The runs of the sorted names, in order; the caller's list is unchanged.
QList<QStringList> formRuns(const QStringList &sortedNames);

// One column of the panel: its switches, and before which of them a
// separator between two runs stands.
struct Column
{
  QStringList switches;
  QList<int> separatorsBefore;
};
// The columns for the processor groups (one column, first) and the runs.
QList<Column> columns(const QStringList &cpuGroups, const QList<QStringList> &runs);
}
