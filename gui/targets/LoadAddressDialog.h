#pragma once
// The question for the address of a load file that does not place itself
// (a raw binary): "Specify Load Address".  Tests answer it through the
// runner seam instead of a person.

#include <QString>

#include <cstdint>
#include <functional>

class QInputDialog;
class QWidget;

class LoadAddressDialog
{
public:
  // Runs the dialog and gives its result (QDialog::Accepted or Rejected).
  using Runner = std::function<int(QInputDialog &dialog)>;

  // Asks for the address; false when the user cancels.  An empty answer
  // leaves the address as it is; text that is no number in C notation
  // (0x1000, 4096, 010) throws an HException that names it.
  static bool ask(QWidget *parent, uint32_t &address);

  // Null restores the modal dialog; gives the runner it replaces.
  static Runner setRunner(Runner runner);
};
