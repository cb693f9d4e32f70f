#include "StringProvider.h"

namespace {
StringProvider *installedProvider = nullptr;
}

StringProvider::~StringProvider()
{
  if (installedProvider == this)
    installedProvider = nullptr;
}

StringProvider *StringProvider::instance()
{
  return installedProvider;
}

StringProvider *StringProvider::install(StringProvider *provider)
{
  StringProvider *previous = installedProvider;
  installedProvider = provider;
  return previous;
}
