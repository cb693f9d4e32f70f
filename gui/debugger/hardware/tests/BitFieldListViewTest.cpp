// The bit-field list over registers kept in a map: reading, the change
// highlight, field splitting and merging, access kinds, enumerated fields
// and the tooltip.
#include "BitFieldControllerListItem.h"
#include "BitFieldListItem.h"
#include "BitFieldListView.h"
#include "BitFieldListViewItem.h"
#include "GuiTestSupport.h"
#include "RegisterGroupListItem.h"

#include <map>

#include <gtest/gtest.h>

namespace
{
// Takes the target's place: the values by location, the writes in their order, and a count of read
// attempts that includes failed ones.
struct Registers
{
  std::map<int, uint64_t> values;
  std::vector<std::pair<int, uint64_t>> writes;
  int reads = 0;
};

// Replaces only the two target accessors, so the tests run the base row's own logic without a
// debugger. The registers belong to the list, and the row just points to them.
class MapRow : public BitFieldListViewItem
{
public:
  MapRow(QTreeWidgetItem *parent, int location, int size, const QString &name, int access, Registers *registers)
    : BitFieldListViewItem(parent, location, size, name, access), registers(registers)
  {
  }
  void writeTarget(int location, int, uint64_t value) override
  {
    registers->writes.emplace_back(location, value);
    registers->values[location] = value;
  }
  bool readTarget(int location, int, uint64_t &value) override
  {
    ++registers->reads;
    auto it = registers->values.find(location);
    // A location missing from the map is a failed read and leaves the caller's value untouched.
    // AccessKinds erases an entry to cause one.
    if (it == registers->values.end())
      return false;
    value = it->second;
    return true;
  }
  Registers *registers;
};

class MapList : public BitFieldListView
{
public:
  BitFieldListViewItem *createRegisterItem(QTreeWidgetItem *parent, int location, int size, const QString &name,
                                           int access) override
  {
    return new MapRow(parent, location, size, name, access, &registers);
  }
  Registers registers;
};

// The second start and size place the upper part of a split field; left at 0, the field is in one
// piece.
BitFieldDescription field(const char *name, int start, int size, int start2 = 0, int size2 = 0)
{
  BitFieldDescription f;
  f.name = QLatin1String(name);
  f.start = uint32_t(start);
  f.size = uint32_t(size);
  f.start2 = uint32_t(start2);
  f.size2 = uint32_t(size2);
  return f;
}

// A widget needs an application object before it is constructed. As a base class of the fixture
// this runs before the list member is built, and an application that exists already is kept.
struct Application
{
  Application()
  {
    if (!QCoreApplication::instance())
      testApplication();
  }
};

class BitFieldListViewTest : public ::testing::Test, private Application
{
protected:
  MapList list;
};

TEST_F(BitFieldListViewTest, FieldsSplitMergeAndHighlight)
{
  RegisterGroupListItem *group = RegisterGroupListItem::findOrCreate(&list, QStringLiteral("TIMER"));
  // Asking again for the same name must return the first row, not a duplicate.
  EXPECT_EQ(RegisterGroupListItem::findOrCreate(&list, QStringLiteral("TIMER")), group);
  BitFieldDescription mode = field("MODE", 4, 3);
  // Bits 0-3 are the low four bits of SPLIT and register bit 5 is its fifth. Bit 4 lies between
  // them and belongs to MODE, while MODE and EN also share bits with SPLIT.
  BitFieldDescription split = field("SPLIT", 0, 4, 5, 1);
  BitFieldDescription en = field("EN", 0, 1);
  BitFieldDescription kind = field("KIND", 8, 2);
  kind.enumerators = {{QStringLiteral("Off"), 0}, {QStringLiteral("Slow"), 1}, {QStringLiteral("Fast"), 2}};
  BitFieldListViewItem *ctrl = list.addRegister(group, 0x40001000, QStringLiteral("CTRL"),
                                                QStringLiteral("Control <b>register</b> & more"), 0, 4,
                                                {mode, split, en, kind});
  ASSERT_NE(ctrl, nullptr);
  ASSERT_EQ(ctrl->childCount(), 4);
  auto *modeRow = dynamic_cast<BitFieldListItem *>(ctrl->child(0));
  auto *splitRow = dynamic_cast<BitFieldListItem *>(ctrl->child(1));
  // EN is one bit wide and KIND has enumerators, and both become controller rows; the wider plain
  // fields stay numeric. EN has no names of its own and gets False and True.
  auto *enRow = dynamic_cast<BitFieldControllerListItem *>(ctrl->child(2));
  auto *kindRow = dynamic_cast<BitFieldControllerListItem *>(ctrl->child(3));
  ASSERT_TRUE(modeRow && splitRow && enRow && kindRow);
  EXPECT_EQ(enRow->enumeratorNames(), (QStringList{"False", "True"}));
  EXPECT_EQ(splitRow->start2, 5);
  EXPECT_EQ(splitRow->size2, 1);

  list.registers.values[0x40001000] = 0xFF;
  list.refreshAll();
  EXPECT_EQ(ctrl->text(1), QStringLiteral("0x000000FF"));
  EXPECT_EQ(ctrl->columnFill(1), 0);  // the first value is never marked
  // From 0xFF, MODE is bits 4-6, so 7; SPLIT is 0xF plus bit 5 moved down to bit 4, so 0x1F; KIND
  // lies above the set bits and reads 0.
  EXPECT_EQ(modeRow->text(1), QStringLiteral("0x7"));
  EXPECT_EQ(splitRow->text(1), QStringLiteral("0x1F"));
  EXPECT_EQ(enRow->text(1), QStringLiteral("1"));
  EXPECT_EQ(enRow->valueName(), QStringLiteral("True"));
  EXPECT_EQ(kindRow->text(1), QStringLiteral("0"));
  EXPECT_EQ(kindRow->valueName(), QStringLiteral("Off"));

  // 5 into the 3-bit field at bit 4 of 0xFF writes 0xDF.
  list.onItemRenamed(modeRow, 1, QStringLiteral("5"));
  ASSERT_FALSE(list.registers.writes.empty());
  // Clearing the field's mask 0x70 leaves 0x8F, and 5 shifted by 4 adds 0x50.
  EXPECT_EQ(list.registers.writes.back().second, 0xDFu);
  EXPECT_EQ(ctrl->text(1), QStringLiteral("0x000000DF"));
  EXPECT_NE(ctrl->columnFill(1), 0);  // changed
  EXPECT_EQ(modeRow->text(1), QStringLiteral("0x5"));

  // The split field: 0x1F sets bits 0-3 and 5; 0x03 clears 2, 3 and 5.
  list.registers.values[0x40001000] = 0;
  // Changing the map does not tell the row, so it is read again before the field is written; both
  // then start from 0.
  ctrl->refreshValue(false);
  splitRow->commitValue(0x1F);
  // The low four bits give 0x0F and the fifth goes to bit 5 as 0x20. Bit 4 has to stay 0, as it is
  // no part of the field.
  EXPECT_EQ(list.registers.values[0x40001000], 0x2Fu);
  splitRow->commitValue(0x03);
  EXPECT_EQ(list.registers.values[0x40001000], 0x03u);

  // An enumerated field writes the chosen name's value; an unknown value
  // has no name.
  kindRow->setValue(QStringLiteral("Fast"));
  // Fast is 2, which at bit 8 is 0x200; the 0x03 left by the previous write must survive.
  EXPECT_EQ(list.registers.values[0x40001000], 0x203u);
  EXPECT_EQ(kindRow->valueName(), QStringLiteral("Fast"));
  // Both KIND bits set give 3, which none of the enumerators has: the number is still shown, but
  // without name or badge.
  list.registers.values[0x40001000] = 0x300;
  ctrl->refreshValue(false);
  EXPECT_EQ(kindRow->text(1), QStringLiteral("3"));
  EXPECT_TRUE(kindRow->valueName().isEmpty());
  EXPECT_TRUE(kindRow->badgePixmap(1, 0).isNull());

  // An equal value removes the highlight.
  ctrl->refreshValue(false);
  EXPECT_EQ(ctrl->columnFill(1), 0);

  // The tooltip: the field's place and the description, escaped.
  const QString enTip = list.tipText(enRow);
  EXPECT_TRUE(enTip.contains(QStringLiteral("CTRL[0:0]"))) << enTip;
  const QString tip = list.tipText(ctrl);
  EXPECT_TRUE(tip.contains(QStringLiteral("0x40001000"))) << tip;
  // The description contains markup characters, which have to appear as text in the tooltip and
  // not act as tags.
  EXPECT_TRUE(tip.contains(QStringLiteral("Control &lt;b&gt;register&lt;/b&gt; &amp; more"))) << tip;
  EXPECT_FALSE(tip.contains(QStringLiteral("<b>register"))) << tip;
}

// The access argument is 0 for read and write, 1 for read-only, 2 for write-only and 3 for a
// register that reading disturbs. An ordinary refresh fills in the text of neither of the last
// two.
TEST_F(BitFieldListViewTest, AccessKinds)
{
  RegisterGroupListItem *group = RegisterGroupListItem::findOrCreate(&list, QStringLiteral("UART"));
  BitFieldListViewItem *ro = list.addRegister(group, 0x10, QStringLiteral("STAT"), 1, 4, {field("RXNE", 5, 1), field("N", 8, 4)});
  BitFieldListViewItem *wo = list.addRegister(group, 0x14, QStringLiteral("TX"), 2, 4, {});
  BitFieldListViewItem *rs = list.addRegister(group, 0x18, QStringLiteral("RX"), 3, 4, {});
  // TX and RX have values in the map too, so their empty texts below come from the access kind and
  // not from a failed read.
  list.registers.values = {{0x10, 0x20}, {0x14, 0x99}, {0x18, 0x41}};
  group->refresh();
  EXPECT_EQ(ro->text(1), QStringLiteral("0x00000020"));
  EXPECT_TRUE(wo->text(1).isEmpty());
  EXPECT_TRUE(rs->text(1).isEmpty());
  // Read-only rows and their fields take no edits.
  EXPECT_FALSE(ro->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(ro->child(1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(wo->flags() & Qt::ItemIsEditable);
  // The call goes straight to the list, past the item flags, so the list's handling itself must
  // refuse the edit.
  list.onItemRenamed(ro, 1, QStringLiteral("0x1"));
  EXPECT_TRUE(list.registers.writes.empty());
  // A write-only register shows what was written.
  list.onItemRenamed(wo, 1, QStringLiteral("0x55"));
  EXPECT_EQ(wo->text(1), QStringLiteral("0x00000055"));
  // A forced read reads a read-sensitive register.
  rs->refreshValue(true);
  EXPECT_EQ(rs->text(1), QStringLiteral("0x00000041"));
  EXPECT_FALSE(ro->badgePixmap(0, 0).isNull());
  EXPECT_TRUE(list.addRegister(group, 0x1C, QStringLiteral("DATA"), 0, 4, {})->badgePixmap(0, 0).isNull());
  // A failed read leaves the row as it was.
  list.registers.values.erase(0x10);
  // Even a forced read fails now that the location is gone, and the text of the last good read
  // stays.
  ro->refreshValue(true);
  EXPECT_EQ(ro->text(1), QStringLiteral("0x00000020"));
}
}
