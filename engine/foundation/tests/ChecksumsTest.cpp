#include "Checksums.h"
#include "HException.h"

#include <gtest/gtest.h>

TEST(Crc32, KnownValues)
{
  EXPECT_EQ(crc32("", 0), 0u);
  EXPECT_EQ(crc32("123456789", 9), 0xFC891918u);
}

TEST(HException, KeepsMessageThroughRethrow)
{
  try
  {
    try
    {
      throw HException("memory read failed");
    }
    catch (HException &e)
    {
      throw;
    }
  }
  catch (const HException &e)
  {
    EXPECT_STREQ(e.text(), "memory read failed");
  }
  EXPECT_STREQ(HException("").text(), "");
  EXPECT_THROW(
      {
        try
        {
          throw TolmCancelException();
        }
        catch (const HException &)
        {
        }
      },
      TolmCancelException);
}
