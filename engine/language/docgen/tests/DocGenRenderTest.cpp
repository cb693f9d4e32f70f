#include "DocGen.h"
#include <gtest/gtest.h>
TEST(DocGenRender, Placeholder) { DocGen g; EXPECT_EQ(g.render("x", nullptr), "<p>x</p>"); }
