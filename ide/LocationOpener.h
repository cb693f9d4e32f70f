#pragma once
// What shows a place of a build result or a find in an editor: the main
// window hands each located bookmark (file, line, column) to the one
// installed opener.

class Bookmark;
class CodeEdit;

class LocationOpener
{
public:
  virtual ~LocationOpener();
  // Shows the file at the bookmark's line (0: the file without moving);
  // false when it could not be opened.
  virtual bool openLocation(const Bookmark &bookmark) = 0;
};
