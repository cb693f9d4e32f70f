#include "XMLCDATASection.h"
#include "XMLComment.h"
#include "XMLData.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

XMLElement *element(const char *tag)
{
  return new XMLElement(xmlStringCopy(tag));
}

// The tag names (or "#text" etc.) of a node's children, in list order,
// checking each child's parent on the way.
std::string children(const XMLNode *node)
{
  std::string out;
  for (const XMLNode *c = node->firstChild; c; c = c->nextSibling) {
    EXPECT_EQ(c->parent, node);
    if (!out.empty())
      out += ",";
    if (auto e = dynamic_cast<const XMLElement *>(c))
      out += e->tagName;
    else if (auto d = dynamic_cast<const XMLData *>(c))
      out += std::string("'") + d->text + "'";
    else if (dynamic_cast<const XMLComment *>(c))
      out += "#comment";
    else if (dynamic_cast<const XMLCDATASection *>(c))
      out += "#cdata";
  }
  return out;
}

std::string attributeOrder(const XMLElement *e)
{
  std::string out;
  for (const XMLAttribute &a : e->attributes()) {
    out += a.name;
    out += "=";
    out += a.value ? a.value : "(null)";
    out += ";";
  }
  return out;
}

// A document whose factory makes its own element class, as the project and
// memory-map documents do.
class DerivedElement : public XMLElement
{
public:
  explicit DerivedElement(char *tag) : XMLElement(tag) {}
};

class DerivedDocument : public XMLDocument
{
public:
  XMLElement *createElement(char *tag) override { return new DerivedElement(tag); }
};

} // namespace

TEST(XMLNodeTest, StringCopyAppendsNul)
{
  const char text[] = "abcdef";
  char *part = xmlStringCopy(text + 1, 3);
  EXPECT_STREQ(part, "bcd");
  char *whole = xmlStringCopy(text);
  EXPECT_STREQ(whole, text);
  EXPECT_NE(whole, text);
  EXPECT_EQ(xmlStringCopy(nullptr), nullptr);
  delete[] part;
  delete[] whole;
}

TEST(XMLNodeTest, AttributesKeepPlaceWhenSetAgain)
{
  XMLElement e(xmlStringCopy("e"));
  e.setAttribute(xmlStringCopy("b"), xmlStringCopy("1"));
  e.setAttribute(xmlStringCopy("a"), xmlStringCopy("2"));
  e.setAttribute(xmlStringCopy("c"), nullptr);
  EXPECT_EQ(attributeOrder(&e), "b=1;a=2;c=(null);");
  e.setAttribute(xmlStringCopy("b"), xmlStringCopy("3"));
  EXPECT_EQ(attributeOrder(&e), "b=3;a=2;c=(null);");
  e.setAttribute(xmlStringCopy("d"), xmlStringCopy("4"));
  EXPECT_EQ(attributeOrder(&e), "b=3;a=2;c=(null);d=4;");

  EXPECT_TRUE(e.hasAttribute("c"));
  EXPECT_EQ(e.attribute("c"), nullptr);
  EXPECT_FALSE(e.hasAttribute("B"));
  EXPECT_EQ(e.attribute("x"), nullptr);
  EXPECT_STREQ(e.attribute("a"), "2");

  struct Removal { const char *name; const char *after; };
  const Removal removals[] = {
    {"x", "b=3;a=2;c=(null);d=4;"}, // absent: nothing happens
    {"a", "b=3;c=(null);d=4;"},     // middle
    {"b", "c=(null);d=4;"},         // first
    {"d", "c=(null);"},             // last
    {"c", ""},                      // only
  };
  for (const Removal &r : removals) {
    e.removeAttribute(r.name);
    EXPECT_EQ(attributeOrder(&e), r.after) << r.name;
  }
  // The list stays usable after being emptied.
  e.setAttribute(xmlStringCopy("z"), xmlStringCopy("9"));
  EXPECT_EQ(attributeOrder(&e), "z=9;");
  EXPECT_EQ(e.attributes().first, e.attributes().last);
}

TEST(XMLNodeTest, SetValueReplacesTagAndText)
{
  XMLElement e(xmlStringCopy("old"));
  e.setValue(xmlStringCopy("new"));
  EXPECT_STREQ(e.value(), "new");
  EXPECT_STREQ(e.tagName, "new");
  e.setTagName("third");
  EXPECT_STREQ(e.tagName, "third");
  XMLData d(xmlStringCopy("t"));
  d.setValue(xmlStringCopy("u"));
  EXPECT_STREQ(d.value(), "u");
  d.setValue(d.text); // the same string again must stay valid
  EXPECT_STREQ(d.value(), "u");
}

TEST(XMLNodeTest, TreeEditing)
{
  XMLElement parent(xmlStringCopy("p"));
  XMLElement *a = element("a"), *b = element("b"), *c = element("c");
  parent.appendChild(a);
  parent.appendChild(b);
  parent.prependChild(c);
  EXPECT_EQ(children(&parent), "c,a,b");

  // A chain of siblings appended at once.
  XMLElement *d = element("d"), *e = element("e");
  d->nextSibling = e;
  parent.appendChild(d);
  EXPECT_EQ(children(&parent), "c,a,b,d,e");
  EXPECT_EQ(e->parent, &parent);

  // Removing the first child makes the second the first.
  parent.removeChild(c);
  EXPECT_EQ(children(&parent), "a,b,d,e");
  EXPECT_EQ(parent.firstChild, a);
  c->nextSibling = nullptr;
  // Removing a node that is not a child changes nothing.
  parent.removeChild(c);
  EXPECT_EQ(children(&parent), "a,b,d,e");
  parent.removeChild(d);
  EXPECT_EQ(children(&parent), "a,b,e");
  d->nextSibling = nullptr;

  // Replacing: the new node takes the old one's place.
  parent.replaceChild(b, c);
  EXPECT_EQ(children(&parent), "a,c,e");
  EXPECT_EQ(b->nextSibling, nullptr);
  parent.replaceChild(a, b);
  EXPECT_EQ(children(&parent), "b,c,e");
  delete a;

  // Inserting a chain after a reference child.
  XMLElement *f = element("f");
  d->nextSibling = f;
  parent.insertAfter(c, d);
  EXPECT_EQ(children(&parent), "b,c,d,f,e");
  XMLElement *g = element("g");
  parent.insertAfter(e, g);
  EXPECT_EQ(children(&parent), "b,c,d,f,e,g");

  // Into an element with no children the chain becomes the child list.
  XMLElement *h = element("h"), *i = element("i");
  h->nextSibling = i;
  g->insertAfter(nullptr, h);
  EXPECT_EQ(children(g), "h,i");
  EXPECT_EQ(i->parent, g);
}

TEST(XMLNodeTest, DeletingANodeDeletesItsSubtree)
{
  // Every kind of node and attributes; the leak checker of the test build
  // reports anything left behind.
  XMLNode *top = element("top");
  XMLElement *child = element("child");
  child->setAttribute(xmlStringCopy("n"), xmlStringCopy("v"));
  child->setAttribute(xmlStringCopy("m"), nullptr);
  child->appendChild(new XMLData(xmlStringCopy("text")));
  child->appendChild(new XMLComment(xmlStringCopy("comment")));
  child->appendChild(new XMLCDATASection(xmlStringCopy("cdata")));
  top->appendChild(child);
  top->appendChild(element("second"));
  delete top;

  // A deep chain is deleted without recursion.
  XMLNode *deep = element("d");
  XMLNode *at = deep;
  for (int n = 0; n < 200000; ++n) {
    XMLNode *next = element("d");
    at->appendChild(next);
    at->appendChild(new XMLData(xmlStringCopy("x")));
    at = next;
  }
  delete deep;
  SUCCEED();
}

TEST(XMLNodeTest, CopyTreeUsesTheDocumentFactory)
{
  DerivedDocument doc;
  ASSERT_TRUE(doc.parse("<a x=\"1\" y=\"2\">\n<b z=\"&amp;\"><![CDATA[raw]]></b><c/></a>"));
  XMLElement holder(xmlStringCopy("holder"));
  XMLNode *copy = doc.copyTree(doc.root, &holder);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(holder.firstChild, copy);
  EXPECT_EQ(copy->parent, &holder);
  auto *a = dynamic_cast<DerivedElement *>(copy);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(attributeOrder(a), "x=1;y=2;");
  EXPECT_EQ(children(a), "b,c");
  auto *b = dynamic_cast<DerivedElement *>(a->firstChild);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(attributeOrder(b), "z=&;");
  EXPECT_EQ(children(b), "#cdata");
  EXPECT_STREQ(static_cast<XMLCDATASection *>(b->firstChild)->text, "raw");
  EXPECT_NE(dynamic_cast<DerivedElement *>(a->firstChild->nextSibling), nullptr);
  // Line numbers are not copied; the strings are fresh copies.
  EXPECT_EQ(doc.root->firstChild->line, 1);
  EXPECT_EQ(b->line, 0);
  EXPECT_NE(b->tagName, static_cast<XMLElement *>(doc.root->firstChild)->tagName);

  // Text and comment nodes are copied as their own classes.
  XMLDocument keep(true);
  ASSERT_TRUE(keep.parse("<r>t<!--c--></r>"));
  XMLNode *r = keep.copyTree(keep.root, nullptr);
  EXPECT_EQ(r->parent, nullptr);
  EXPECT_EQ(children(r), "'t',#comment,''");
  delete r;
}

TEST(XMLNodeTest, ManyAttributesBehaveAsAFew)
{
  // The same operations on an element with many attributes agree with a
  // plain ordered model of the list.
  XMLElement e(xmlStringCopy("e"));
  std::vector<std::pair<std::string, std::string>> model;
  auto set = [&](const std::string &name, const std::string &value) {
    e.setAttribute(xmlStringCopy(name.c_str()), xmlStringCopy(value.c_str()));
    for (auto &entry : model)
      if (entry.first == name) {
        entry.second = value;
        return;
      }
    model.emplace_back(name, value);
  };
  auto remove = [&](const std::string &name) {
    e.removeAttribute(name.c_str());
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->first == name) {
        model.erase(it);
        return;
      }
  };
  for (int i = 0; i < 100; ++i)
    set("a" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < 100; i += 7)
    set("a" + std::to_string(i), "again" + std::to_string(i));
  for (int i = 0; i < 100; i += 5)
    remove("a" + std::to_string(i));
  remove("absent");
  for (int i = 0; i < 100; i += 10)
    set("a" + std::to_string(i), "back" + std::to_string(i));

  std::string expected;
  for (auto &entry : model)
    expected += entry.first + "=" + entry.second + ";";
  EXPECT_EQ(attributeOrder(&e), expected);
  for (int i = 0; i < 110; ++i) {
    std::string name = "a" + std::to_string(i);
    const char *want = nullptr;
    for (auto &entry : model)
      if (entry.first == name)
        want = entry.second.c_str();
    if (want) {
      EXPECT_STREQ(e.attribute(name.c_str()), want) << name;
    } else {
      EXPECT_FALSE(e.hasAttribute(name.c_str())) << name;
    }
  }

  // A start tag with a great many attributes is read in linear time, and
  // one named twice is refused (XML allows each once) as quickly.
  std::string text = "<big";
  for (int i = 0; i < 200000; ++i)
    text += " n" + std::to_string(i) + "=\"" + std::to_string(i % 150000) + "\"";
  XMLDocument doc;
  ASSERT_TRUE(doc.parse((text + "/>").c_str())) << doc.errorText;
  auto *big = dynamic_cast<XMLElement *>(doc.root);
  ASSERT_NE(big, nullptr);
  EXPECT_STREQ(big->attribute("n0"), "0");
  EXPECT_STREQ(big->attribute("n150000"), "0");
  EXPECT_STREQ(big->attribute("n199999"), "49999");
  EXPECT_STREQ(big->attributes().first->name, "n0");
  XMLDocument twice;
  EXPECT_FALSE(twice.parse((text + " n123456=\"x\"/>").c_str()));
  EXPECT_EQ(std::string(twice.errorText).find("duplicate attribute at line 1, column "), 0u) << twice.errorText;
}
