#pragma once
// The chooser rows made from the project model's matches, shared by the
// project and configuration choosers.

// The widgets' match record (through the chooser, so that the widgets'
// match header is the one found).
#include "ChoiceNarrowingWidget.h"
#include "ProjectMatches.h"

class TolmListBox;

namespace ProjectChooserRows {
MatchData matchOf(const ProjectMatchRow &row, int index);
// The current row's match; an empty one with position -1 without a row.
MatchData currentMatch(const TolmListBox *list);
} // namespace ProjectChooserRows
