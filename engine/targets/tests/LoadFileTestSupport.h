#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"

namespace lftest {

// A block of bytes at an address, as a test expects a section to be.
struct Block
{
  uint32_t address;
  QByteArray bytes;
  bool operator==(const Block &o) const { return address == o.address && bytes == o.bytes; }
};
std::string describe(const std::vector<Block> &blocks);

// The file's sections as blocks, in list order.
std::vector<Block> blocksOf(LoadFileInterface &file);

// A fresh temporary directory for one test.
class Scratch
{
public:
  Scratch();
  QString path(const QString &name) const;
  QString write(const QString &name, const QByteArray &contents) const;

private:
  QTemporaryDir dir;
};

QByteArray readAll(const QString &path);

// Deterministic pseudo-random bytes.
QByteArray randomBytes(int count, uint32_t seed);

// Finds an installed tool; empty when missing.
QString tool(const char *name);
// Runs a program; fills out with its standard output and returns its exit
// code (-1 when it could not be started).
int run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr,
        QByteArray *err = nullptr);

QString fixture(const char *name);

// The message of the HException thrown by f, or "" when it throws none.
template <typename F> std::string errorOf(F f);

} // namespace lftest

#include "HException.h"

template <typename F> std::string lftest::errorOf(F f)
{
  try
  {
    f();
  }
  catch (const HException &e)
  {
    return e.message;
  }
  return std::string();
}
