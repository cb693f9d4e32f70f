#include "HException.h"

#include <QString>

HException::HException(const char *m) : message(m ? m : "") {}

HException::HException(const std::string &m) : message(m) {}

HException::~HException() = default;

HException::HException(const QString &m) : message(m.toStdString()) {}
