/*
 * Builds small trees of QObjects, writes them as XML through XmlObject, reads them back and
 * compares class, properties, parent and children. Reading goes through one shared factory, which
 * turns an element's name into a new object, or into null for a name it doesn't know. Objects that
 * are read hang under an owner on the stack, which deletes them when the test ends, while the
 * lists hold plain pointers. One test also runs the external xmllint program, so that the written
 * values are judged by a second XML reader. Notes declares Q_OBJECT in a source file, so its
 * generated moc code has to be included at the end.
 */
#include "HException.h"
#include "XmlObject.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An object with a list and a text among its stored properties.
class Notes : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QStringList lines READ lines WRITE setLines)
  Q_PROPERTY(QString title READ title WRITE setTitle)

public:
  explicit Notes(QObject *parent = nullptr) : QObject(parent) {}
  QStringList lines() const { return lines_; }
  void setLines(const QStringList &lines) { lines_ = lines; }
  QString title() const { return title_; }
  void setTitle(const QString &title) { title_ = title; }

private:
  // Both values are kept exactly as set, empty list entries included, so a difference after a
  // round trip comes from the XML side.
  QStringList lines_;
  QString title_;
};

// Passes the parent on, so the new object belongs to the caller's tree. Null marks a name as
// unknown: "Widget" in the tests below takes that path.
QObject *factory(const QString &className, QObject *parent)
{
  if (className == QLatin1String("Notes"))
    return new Notes(parent);
  if (className == QLatin1String("QTimer"))
    return new QTimer(parent);
  if (className == QLatin1String("QObject"))
    return new QObject(parent);
  return nullptr;
}

TEST(XmlObjectTest, PropertyTexts)
{
  // A list is joined with line feeds, so the empty middle entry of a, "", c shows up as two feeds
  // in a row. Reading must keep empty parts, or only two entries would come back.
  struct
  {
    QVariant value;
    const char *text;
  } cases[] = {
    {QStringList({"a", "", "c"}), "a\n\nc"},
    {true, "true"},
    {false, "false"},
    {42, "42"},
    {QStringLiteral("x y"), "x y"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(XmlObject::variantToText(c.value), c.text);
    // The original value serves as the sample of the wanted type, as the text alone can't tell the
    // number 42 from the string "42".
    EXPECT_EQ(XmlObject::textToVariant(c.text, c.value), c.value) << c.text;
  }
  // With a bool as the sample, "yes" gives false rather than an error or a string.
  EXPECT_EQ(XmlObject::textToVariant("yes", QVariant(true)), QVariant(false));
}

TEST(XmlObjectTest, FullWriteAndReadRoundTrip)
{
  QObject owner;
  auto *timer = new QTimer(&owner);
  timer->setObjectName("blink");
  timer->setInterval(250);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  auto *child = new QObject(timer);
  child->setObjectName("inner");
  // Only the timer is listed; "inner" is reached as its child.
  QList<QObject *> list{timer};

  QString text;
  // With a null class name nothing is filtered, so the plain QObject child is written too. Passing
  // "QTimer" would leave it out.
  ASSERT_TRUE(XmlObject::writeObjectsFullToText(text, "Timers", list, nullptr));
  EXPECT_TRUE(text.contains("<!DOCTYPE Timers>"));
  EXPECT_TRUE(text.contains("<objects>"));

  QObject readOwner;
  QList<QObject *> read;
  ASSERT_TRUE(XmlObject::readObjects(text, "Timers", factory, &readOwner, read, false));
  // Stops the test here on a wrong count, before read[0] is used.
  ASSERT_EQ(read.size(), 1);
  auto *back = qobject_cast<QTimer *>(read[0]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->objectName(), "blink");
  EXPECT_EQ(back->interval(), 250);
  EXPECT_TRUE(back->isSingleShot());
  EXPECT_EQ(back->timerType(), Qt::PreciseTimer);
  ASSERT_EQ(back->children().size(), 1);
  EXPECT_EQ(back->children()[0]->objectName(), "inner");
  EXPECT_EQ(back->parent(), &readOwner);
}

TEST(XmlObjectTest, WriteObjectKeepsOnlyChangedProperties)
{
  QDomDocument doc;
  QDomElement root = doc.createElement("objects");
  doc.appendChild(root);
  QTimer plain;
  QTimer changed;
  changed.setInterval(10);
  ASSERT_TRUE(XmlObject::writeObject(doc, root, &plain, factory, nullptr));
  ASSERT_TRUE(XmlObject::writeObject(doc, root, &changed, factory, nullptr));
  QDomElement first = root.firstChildElement();
  EXPECT_EQ(first.tagName(), "QTimer");
  // An untouched timer leaves a bare element, without even an objectName attribute.
  EXPECT_EQ(first.attributes().count(), 0);
  QDomElement second = first.nextSiblingElement();
  // The count shows that nothing else was written alongside the interval.
  EXPECT_EQ(second.attributes().count(), 1);
  EXPECT_EQ(second.attribute("interval"), "10");
}

TEST(XmlObjectTest, UnknownElementsSurviveOrAreSkipped)
{
  // The factory knows QObject but not Widget, so "kid" is a known object inside an unknown one.
  const QString text = "<!DOCTYPE Kind><objects><Widget a=\"1\" b=\"two\"><QObject objectName=\"kid\"/></Widget>"
                       "<QObject objectName=\"known\"/></objects>";
  QObject owner;
  QList<QObject *> kept;
  ASSERT_TRUE(XmlObject::readObjects(text, "Kind", factory, &owner, kept, false));
  ASSERT_EQ(kept.size(), 2);
  auto *unknown = dynamic_cast<XmlObject::UnknownObject *>(kept[0]);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->className, "Widget");
  // This name is given to the placeholder and is not in the text. The count of two attributes
  // further down shows that it isn't written back.
  EXPECT_EQ(unknown->objectName(), "UnknownObject");
  QString written;
  ASSERT_TRUE(XmlObject::writeObjectsFullToText(written, "Kind", kept, nullptr));
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(written));
  QDomElement w = doc.documentElement().firstChildElement();
  EXPECT_EQ(w.tagName(), "Widget");
  EXPECT_EQ(w.attributes().count(), 2);
  EXPECT_EQ(w.attribute("a"), "1");
  EXPECT_EQ(w.attribute("b"), "two");
  EXPECT_EQ(w.firstChildElement().attribute("objectName"), "kid");

  QObject owner2;
  QList<QObject *> skipped;
  // The last argument is now true, which drops unknown elements: two top-level elements give one
  // object.
  ASSERT_TRUE(XmlObject::readObjects(text, "Kind", factory, &owner2, skipped, true));
  ASSERT_EQ(skipped.size(), 1);
  EXPECT_EQ(skipped[0]->objectName(), "known");
  // findChild searches the whole tree below owner2, so "kid" was dropped with its Widget and not
  // moved up to another parent.
  EXPECT_EQ(owner2.findChild<QObject *>("kid"), nullptr);
}

TEST(XmlObjectTest, FilesAndFailures)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("objects.xml");
  QTimer timer;
  timer.setInterval(77);
  QObject other;
  {
    // The inner block closes the file, so its text is on disk before the writers run.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous");
  }
  // An object that isn't a QTimer stops the writer before the file changes.
  QList<QObject *> mixed{&timer, &other};
  EXPECT_FALSE(XmlObject::writeObjectsToFile(path, "Timers", mixed, factory, "QTimer"));
  EXPECT_FALSE(XmlObject::writeObjectsFullToFile(path, "Timers", mixed, "QTimer"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous");
  }
  QList<QObject *> timers{&timer};
  ASSERT_TRUE(XmlObject::writeObjectsToFile(path, "Timers", timers, factory, "QTimer"));
  QObject owner;
  QList<QObject *> read;
  ASSERT_TRUE(XmlObject::readObjectsFromFile(path, "Timers", factory, &owner, read, false));
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(qobject_cast<QTimer *>(read[0])->interval(), 77);

  // The file at this path now exists with the type Timers, so asking for Other fails on the type
  // and not on opening it.
  struct
  {
    const char *name;
    QString path;
    QString type;
    QString message;
  } failures[] = {
    {"wrong type", path, "Other", "Cannot load " + path + ".<p>The document is not of type Other."},
    {"missing file", dir.filePath("none.xml"), "Timers", "Cannot open " + dir.filePath("none.xml") + " for reading"},
  };
  for (const auto &c : failures) {
    SCOPED_TRACE(c.name);
    QList<QObject *> none;
    try {
      XmlObject::readObjectsFromFile(c.path, c.type, factory, &owner, none, false);
      // FAIL returns from the test function, so a missing exception also ends the remaining cases.
      FAIL() << "no exception";
    } catch (const HException &e) {
      EXPECT_EQ(e.message, c.message.toStdString());
    }
  }
  QList<QObject *> none;
  EXPECT_THROW(XmlObject::readObjects("<objects><a></objects>", "T", factory, &owner, none, false), HException);
  // Nesting far past any real file is an error, not a stack overflow.
  QString deep = "<objects>" + QString("<QObject>").repeated(5000) + QString("</QObject>").repeated(5000) + "</objects>";
  QObject deepOwner;
  try {
    XmlObject::readObjects(deep, "T", factory, &deepOwner, none, false);
    FAIL() << "no exception";
  } catch (const HException &e) {
    EXPECT_NE(e.message.find("nested deeper than 1024"), std::string::npos) << e.message;
  }
  // A file that can't be opened throws, whereas an object of the wrong class above just returned
  // false.
  EXPECT_THROW(XmlObject::writeObjectsToFile(dir.filePath("no/such/dir/x.xml"), "T", timers, factory, nullptr),
               HException);
}

// The value xmllint reads for the XPath expression in the file.
QString xmllintString(const QString &path, const QString &expression)
{
  QProcess xmllint;
  // string() yields the bare attribute value instead of the name="value" form.
  xmllint.start("xmllint", {"--xpath", "string(" + expression + ")", path});
  // Also covers a program that can't be started. The marker text matches no expected value, so the
  // comparison in the test fails.
  if (!xmllint.waitForFinished(60000) || xmllint.exitCode() != 0)
    return "(xmllint failed)";
  QString text = QString::fromUtf8(xmllint.readAllStandardOutput());
  // Cuts a single line feed, the one that ends the program's output; feeds inside the value stay.
  if (text.endsWith('\n'))
    text.chop(1);
  return text;
}

// A list with an empty entry and a text with markup characters are written
// so that an XML reader gets them back as they were (an attribute's line
// feeds are not turned into blanks), and read back the same.
TEST(XmlObjectTest, ListsAndMarkupSurviveTheFileAsXmllintReadsIt)
{
  // The cases cover an empty entry in the middle, at the start and twice in a row; the last list
  // joins to three feeds before "end". The title with &amp; must have its ampersand escaped again,
  // or it would come back as a plain &. A raw tab in an attribute would be read as a blank, just
  // like a line feed.
  const struct
  {
    QStringList lines;
    QString title;
  } cases[] = {
    {{"a", "", "c"}, "plain"},
    {{"", "x"}, "<a href=\"1\">&amp; 'q'</a>"},
    {{"tab\there", "", "", "end"}, "caf\u00e9 \u00b7 \u20ac"},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("notes.xml");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    Notes notes;
    notes.setLines(c.lines);
    notes.setTitle(c.title);
    QList<QObject *> list{&notes};
    ASSERT_TRUE(XmlObject::writeObjectsFullToFile(path, "Notes", list, nullptr));
    EXPECT_EQ(xmllintString(path, "/objects/Notes/@lines"), c.lines.join('\n'));
    EXPECT_EQ(xmllintString(path, "/objects/Notes/@title"), c.title);
    QObject owner;
    QList<QObject *> read;
    ASSERT_TRUE(XmlObject::readObjectsFromFile(path, "Notes", factory, &owner, read, false));
    ASSERT_EQ(read.size(), 1);
    auto *back = dynamic_cast<Notes *>(read[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lines(), c.lines);
    EXPECT_EQ(back->title(), c.title);
  }
}

// Given a class name, a child that is not of that class is left out with
// its own children; reading text does not compare the document type.
TEST(XmlObjectTest, AChildOfAnotherClassIsLeftOutWithItsSubtree)
{
  QTimer top;
  top.setObjectName("top");
  auto *kept = new QTimer(&top);
  kept->setObjectName("kept");
  auto *other = new QObject(&top);
  other->setObjectName("other");
  // Is a QTimer itself, so only its place below "other" can keep it out.
  auto *under = new QTimer(other);
  under->setObjectName("under");
  QString text;
  ASSERT_TRUE(XmlObject::writeObjectsFullToText(text, "Timers", {&top}, "QTimer"));
  // The quotes are part of the search, so only a whole attribute value matches.
  EXPECT_TRUE(text.contains("\"kept\"")) << text.toStdString();
  EXPECT_FALSE(text.contains("\"other\"")) << text.toStdString();
  EXPECT_FALSE(text.contains("\"under\"")) << text.toStdString();

  QObject owner;
  QList<QObject *> read;
  // Reading from a file is stricter: there a different type throws.
  ASSERT_TRUE(XmlObject::readObjects(text, "Another Type", factory, &owner, read, false));
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0]->objectName(), "top");
  ASSERT_EQ(read[0]->children().size(), 1);
  EXPECT_EQ(read[0]->children()[0]->objectName(), "kept");
}

} // namespace

#include "XmlObjectTest.moc"
