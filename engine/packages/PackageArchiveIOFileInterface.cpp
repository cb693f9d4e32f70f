/*
 * Gives the stream interface its virtual destructor in one translation unit.
 */
#include "PackageArchiveIOFileInterface.h"

PackageArchiveIOFileInterface::~PackageArchiveIOFileInterface() = default;
