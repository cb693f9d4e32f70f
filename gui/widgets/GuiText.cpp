#include "GuiText.h"

namespace {
GuiTextSource &source() {
  static GuiTextSource s;
  return s;
}
}  // namespace

GuiTextSource setGuiTextSource(GuiTextSource s) {
  GuiTextSource previous = source();
  source() = std::move(s);
  return previous;
}

QString guiText(const QString &key) { return source() ? source()(key) : QString(); }

QString guiKeyOf(const QString &objectName) { return objectName.section(QLatin1Char(':'), 0, 0); }
