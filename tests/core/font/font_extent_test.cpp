#include "core/d3d_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sizes measured with coordinates as a damaged .cds file can give them: a glyph of huge,
// infinite or undefined width measures as the largest size or 0, never as garbage.
TEST(FontExtent, DamagedCoordinatesGiveBoundedSizes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* what; float right; LONG cx; };
    const Case cases[] = {
        {"a glyph of 16 pixels", 16.0f / 512, 16},
        {"huge", 1e30f, 2147483647},
        {"infinite", inf, 2147483647},
        {"negative infinite", -inf, 0},  // the widest row so far stays 0
        {"not a number", nan, 0},
    };
    for (const Case& c : cases) {
        CD3DFont font("Arial", 12, 0);
        font.m_dwTexWidth = 512;
        font.m_dwTexHeight = 256;
        font.m_fTexCoords['A' - 32][2] = c.right;
        font.m_fTexCoords[0][3] = 20.0f / 256;
        SIZE size{};
        ASSERT_EQ(font.GetTextExtent("A", &size), S_OK);
        EXPECT_EQ(size.cx, c.cx) << c.what;
        EXPECT_EQ(size.cy, 20) << c.what;
    }
    CD3DFont font("Arial", 12, 0);
    font.m_dwTexHeight = 256;
    font.m_fTexCoords[0][3] = -inf;
    SIZE size{};
    ASSERT_EQ(font.GetTextExtent("\n", &size), S_OK);
    EXPECT_EQ(size.cy, -2147483647 - 1);
    font.m_fTexCoords[0][3] = nan;
    ASSERT_EQ(font.GetTextExtent("x", &size), S_OK);
    EXPECT_EQ(size.cy, 0);
}

}  // namespace
