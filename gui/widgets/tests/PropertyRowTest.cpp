#include "PropertyClass.h"
#include "PropertyListViewItem.h"
#include "SimplePropertyValue.h"
#include "TestApplication.h"
#include "TolmListView.h"

#include <gtest/gtest.h>

TEST(PropertyListViewItem, ValueTexts) {
  testApplication();
  PropertyClass text("Project/Description", PropertyClass::String, "Project", "", "Description", "");
  PropertyClass font("Text Editor/Font", PropertyClass::Font, "Text Editor", "", "Font", "");
  PropertyClass size("Linker/Stack Size", PropertyClass::Integer, 0, 1 << 30, "Linker", "", "Stack Size", "", 0);
  size.setSuffix("bytes");
  PropertyClass heap("Linker/Heap Size", PropertyClass::Integer, 0, 1 << 30, "Linker", "", "Heap Size", "", 0);
  heap.setSpecialValue("None Reserved");
  PropertyClass hex("Linker/Base", PropertyClass::IntegerHex, 0, 0x7fffffff, "Linker", "", "Base", "", 0);
  hex.setSpecialValue("Automatic");
  struct Case {
    const PropertyClass *property;
    const char *stored;
    const char *shown;
    bool none;
  } cases[] = {
      {&text, "", "None", true},
      {&text, "Blinks\nthe LED", "Blinksthe LED", false},
      {&font, "Sans,10,-1,5,75,1,0,0,0,0", "Sans, 10pt, Bold Italic", false},
      {&font, "Sans,10,-1,5,75,0,0,0,0,0", "Sans, 10pt, Bold", false},
      {&font, "DejaVu Sans Mono,9,-1,5,50,1,0,0,0,0", "DejaVu Sans Mono, 9pt, Italic", false},
      {&font, "Sans,12,-1,5,50,0,0,0,0,0", "Sans, 12pt", false},
      {&size, "1048576", "1,048,576 bytes", false},
      {&size, "512", "512 bytes", false},
      {&heap, "0", "None Reserved", false},
      {&heap, "4096", "4,096", false},
      {&hex, "0", "Automatic", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    SimplePropertyValue value(c.property, QString(c.stored));
    bool none = false;
    EXPECT_EQ(PropertyListViewItem::displayText(&value, &none), c.shown);
    EXPECT_EQ(none, c.none);
  }
  // The row shows the property's name and its value text.
  TolmListView grid;
  grid.setColumnCount(2);
  SimplePropertyValue value(&size, QString("2048"));
  auto *row = new PropertyListViewItem(&grid, nullptr, &value);
  EXPECT_EQ(row->text(0), "Stack Size");
  EXPECT_EQ(row->text(1), "2,048 bytes");
}
