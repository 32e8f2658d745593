#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "workspace/packed_points.h"

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A parked curve gives back every point exactly as it was held: texts of
// every kind (empty, escaped characters, beyond Latin-1, long), exact
// positions to the last bit, and values only where a point had them, a
// lone value included.
TEST(PackedPoints, GiveBackThePointsTheyWereMadeFrom) {
    const std::vector<PointEntry> cases{
        PointEntry{{1, 2}, QStringLiteral("0.5"), QStringLiteral("-3e-07"), QPointF(0.75, 2.25)},
        PointEntry{{0, 0}, QString(), QString(), QPointF(-0.0, 1e300)},
        PointEntry{{7, 9}, QStringLiteral("a\tb\\c\r\n"), QString::fromUtf8("µ ± 𝑥"), QPointF(7.4999999999, 9.5)},
        PointEntry{{3, 4}, QString(300, u'9'), QStringLiteral("1"), QPointF(3, 4), 0.1, 1.0 / 3},
        PointEntry{{5, 6}, QStringLiteral("2"), QStringLiteral("3"), QPointF(5, 6), kNone, 42},
        PointEntry{{8, 8}, QStringLiteral(""), QStringLiteral("4"), QPointF(8, 8)},
    };
    // Each point alone, values before any and after some, and all together.
    std::vector<std::vector<PointEntry>> inputs{{}, cases, {cases[0], cases[3]}, {cases[3], cases[0]}};
    for (const PointEntry& p : cases) {
        inputs.push_back({p});
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        SCOPED_TRACE(k);
        const PackedPoints packed(inputs[k]);
        ASSERT_EQ(packed.size(), inputs[k].size());
        EXPECT_EQ(packed.unpack(), inputs[k]);
        for (std::size_t i = 0; i < packed.size(); ++i) {
            EXPECT_EQ(packed.x(i), inputs[k][i].x);
            EXPECT_EQ(packed.y(i), inputs[k][i].y);
            EXPECT_EQ(packed.pixel(i), inputs[k][i].pixel);
            EXPECT_EQ(packed.at(i).hasValues(), inputs[k][i].hasValues());
        }
    }
}

}  // namespace
