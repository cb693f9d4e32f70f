#pragma once

// The embedded vendor logo images, one per vendor under its main name.
struct VendorLogoImage
{
  const char *name;
  const unsigned char *data;
  int length;
};

extern const VendorLogoImage vendorLogoImages[];
extern const int vendorLogoImageCount;
