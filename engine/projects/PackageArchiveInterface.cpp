/*
 * Anchors the virtual destructor, so deleting through the interface destroys the implementation.
 */
#include "PackageArchiveInterface.h"

PackageArchiveInterface::~PackageArchiveInterface() = default;
