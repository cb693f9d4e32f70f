#pragma once

#include <QString>

// The table of the environment options the base definition hook creates, in
// definition order (which is also their order on an options page).  Texts
// are UTF-8; a null text is one the definition does not give.
struct EnvironmentOptionDefinition
{
  enum Kind
  {
    HiddenOption,         // page, group and descriptions "(Internal)"
    DescribedOption,      // texts and default given here
    DescribedInteger,     // as above with minimum and maximum
    DescribedBoolean,     // default "Yes" or "No"
    DescribedEnumeration, // choices given here or by a name source
    GuiOption,            // texts from the GUI description
    GuiRangeOption,       // texts from the GUI description, limits here
    MouseActionOption     // one editor mouse gesture
  };

  // Where an enumeration's choices come from.
  enum ChoiceSource
  {
    FixedChoices,         // the ";"-separated choices below
    TextCodecNames,       // the editor's text encodings
    FormattingStyleNames, // the code formatter's styles
    BookmarkColours       // the palette without its greys
  };

  enum Flags
  {
    // The long description holds "%1" for the short IDE name.
    NamesIde = 1,
    // Defaults worked out while the hook runs.
    SolutionDirectoryDefault = 2,
    ProxyHostDefault = 4,
    ProxyPortDefault = 8
  };

  int kind;
  const char *key;
  int type;
  // Described kinds: the page.  GUI kinds: a page the hook places the value
  // on itself, whatever the GUI description says (null: none).
  const char *page;
  const char *group;
  const char *shortDescription;
  const char *longDescription;
  // GUI kinds: a default that overrides the GUI description's.
  const char *defaultValue;
  int minimum;
  int maximum;
  const char *suffix;
  const char *specialValue;
  const char *choices;
  int choiceSource;
  int scope;
  int flags;
};

// The base hook's options, in definition order.
const EnvironmentOptionDefinition *environmentOptionDefinitions(int &count);

// The mouse gestures of the editor's mouse-action options and their default
// actions, in definition order, and the actions offered for each.
struct EnvironmentMouseGesture
{
  const char *gesture;
  const char *defaultAction;
};
const EnvironmentMouseGesture *environmentMouseGestures(int &count);
const char *const *environmentMouseActions(int &count);

// The colour names of the palette that bookmarks may use.
const char *const *environmentBookmarkColours(int &count);
