#include "UploadLoadFileSection.h"

UploadLoadFileSection::UploadLoadFileSection(const char *name, uint32_t address, uint32_t size,
                                             unsigned char *data)
    : StandardLoadFileSection(name, address, size, data)
{
}

UploadLoadFileSection::~UploadLoadFileSection()
{
  delete[] sectionData;
}
