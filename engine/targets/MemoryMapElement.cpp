#include "MemoryMapElement.h"

#include "Encodings.h"

#include <cstring>

namespace {

const char *const kindTags[] = {"MemorySegment", "Register", "ProgramSection", "Root", "RegisterGroup",
                                "BitField",      "Enum",     "Processor",      "Vector"};

char *copyText(const QString &s)
{
  const QByteArray bytes = s.toUtf8();
  return xmlStringCopy(bytes.constData(), size_t(bytes.size()));
}

} // namespace

MemoryMapElement::MemoryMapElement(char *tagName, bool fromReadOnlyFile)
  : XMLElement(tagName), kind_(kindOfTag(tagName)), readOnlyFile(fromReadOnlyFile)
{
}

MemoryMapElement::MemoryMapElement(const MemoryMapElement &other)
  : XMLElement(xmlStringCopy(other.tagName)), kind_(other.kind_), start_(other.start_), size_(other.size_),
    readOnlyFile(false)
{
  for (const XMLAttribute &a : other.attributes())
    setAttribute(xmlStringCopy(a.name), xmlStringCopy(a.value));
}

MemoryMapElement::~MemoryMapElement()
{
  delete importElement;
}

int MemoryMapElement::kindOfTag(const char *tag)
{
  if (tag)
    for (int k = 0; k < int(sizeof kindTags / sizeof *kindTags); ++k)
      if (std::strcmp(tag, kindTags[k]) == 0)
        return k;
  return Other;
}

QString MemoryMapElement::text(const char *name) const
{
  const char *value = attribute(name);
  if (value)
    return QString::fromUtf8(value);
  return hasAttribute(name) ? QString("") : QString();
}

void MemoryMapElement::setText(const char *name, const QString &value)
{
  setAttribute(xmlStringCopy(name), copyText(value));
}

bool MemoryMapElement::isGiven(const char *name) const
{
  const char *value = attribute(name);
  return value && *value;
}

bool MemoryMapElement::isGivenAs(const char *name, const char *expected) const
{
  const char *value = attribute(name);
  return value && *value && std::strcmp(value, expected) == 0;
}

bool MemoryMapElement::isPresentAs(const char *name, const char *expected) const
{
  const char *value = attribute(name);
  return value && std::strcmp(value, expected) == 0;
}

uint64_t MemoryMapElement::alignment() const
{
  const char *value = attribute("alignment");
  return value ? stringToUInt64(value) : 0;
}

int MemoryMapElement::compareByStart(const MemoryMapElement *a, const MemoryMapElement *b)
{
  if (b->start_ < a->start_)
    return -1;
  if (b->start_ > a->start_)
    return 1;
  return 0;
}

MemoryMapElement *MemoryMapElement::firstElementChild() const
{
  return dynamic_cast<MemoryMapElement *>(firstChild);
}

MemoryMapElement *MemoryMapElement::nextElementSibling() const
{
  return dynamic_cast<MemoryMapElement *>(nextSibling);
}

MemoryMapElement *MemoryMapElement::clone() const
{
  MemoryMapElement *copy = new MemoryMapElement(*this);
  for (const MemoryMapElement *child = firstElementChild(); child; child = child->nextElementSibling())
    copy->appendChild(child->clone());
  return copy;
}
