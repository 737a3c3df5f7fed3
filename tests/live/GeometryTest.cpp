// The drawing side's rectangles and geometry: clipping with the matching source, the split
// around a live rectangle, the aligned destination of the geometry record, and the board's
// zoom limits read through the core.
#include <gtest/gtest.h>

#include "command/ParamStream700.h"
#include "live/geometry/DisplayReads.h"
#include "live/geometry/GeometryRecord.h"
#include "live/geometry/Rect.h"
#include "standins/core/app/CommandPacket.h"
#include "standins/core/app/ObjectIds.h"
#include "standins/core/app/QorTestApi.h"
#include "vga/adapters/AdapterList.h"

namespace {

TEST(GeometryRecordTest, DrawingFlagsAlignTheLeftEdgeAndWidthToFourPixels) {
    GeometryRecord g;
    for (GeometryAxis* axis : {&g.axisX, &g.axisY}) {
        axis->sourceSize = 100;
        axis->zoom = 1.0;
        axis->position = 5;
        axis->sizeLimit = 1000;
    }
    for (GeometryRange* range : {&g.rangeX, &g.rangeY}) {
        range->rangeLength = 1000;
        range->extent = 1000;
    }
    g.Compute(GetGeometryFlags());
    EXPECT_EQ(8, g.destination.x);
    EXPECT_EQ(96, g.destination.width);
    EXPECT_EQ(3, g.source.x);
    EXPECT_EQ(96, g.source.width);
    // Only the X flags align; Y keeps its place and size.
    EXPECT_EQ(5, g.destination.y);
    EXPECT_EQ(100, g.destination.height);
    EXPECT_EQ(1, g.aligned);
    EXPECT_EQ(5, g.unaligned[0]);
    EXPECT_EQ(1, g.destinationChanged);
}

TEST(GeometryRecordTest, ClipsToTheAllowedRange) {
    GeometryRecord g;
    g.axisX.sourceSize = g.axisY.sourceSize = 100;
    g.axisX.sizeLimit = g.axisY.sizeLimit = 1000;
    g.axisX.zoom = 2.0;
    g.axisX.position = -10;
    g.rangeX.rangeLength = g.rangeY.rangeLength = 150;
    g.rangeX.extent = g.rangeY.extent = 1000;
    g.Compute(0);
    EXPECT_EQ(0, g.destination.x);
    // 200 wide from -10, cut at 149 on the right and at 0 on the left.
    EXPECT_EQ(150, g.destination.width);
    EXPECT_EQ(5, g.source.x);
    EXPECT_EQ(1, g.clipped);
}

TEST(RectTest, ClipWithSource) {
    struct Case {
        Rect destination;
        double zoom;
        bool left;
        Rect source;
    };
    const Rect clip(10, 10, 100, 100);
    const Case cases[] = {
        {Rect(200, 10, 20, 20), 1.0, false, Rect(0, 0, 20, 20)},
        {Rect(0, 0, 5, 5), 1.0, false, Rect(0, 0, 5, 5)},
        // 3 pixels past the left edge at zoom 2: R-up(1.5) = 2 source pixels.
        {Rect(7, 20, 40, 40), 2.0, true, Rect(2, 0, 18, 20)},
        // 5 past the right and bottom at zoom 1.
        {Rect(95, 95, 20, 20), 1.0, true, Rect(0, 0, 15, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.x);
        Rect destination = c.destination;
        Rect source(0, 0, c.destination.width / static_cast<int32_t>(c.zoom),
                    c.destination.height / static_cast<int32_t>(c.zoom));
        EXPECT_EQ(c.left, destination.ClipWithSource(clip, source, c.zoom, c.zoom));
        if (c.left) {
            EXPECT_TRUE(source.Equals(c.source))
                << source.x << "," << source.y << " " << source.width << "x" << source.height;
            EXPECT_TRUE(destination.IsInside(clip));
        }
    }
}

TEST(RectTest, IntersectionOfApartRectanglesIsEmpty) {
    Rect r;
    EXPECT_FALSE(r.SetToIntersection(Rect(0, 0, 10, 10), Rect(20, 20, 5, 5)));
    EXPECT_EQ(0, r.width);
    EXPECT_EQ(0, r.height);
    EXPECT_TRUE(r.SetToIntersection(Rect(0, 0, 10, 10), Rect(5, -5, 10, 10)));
    EXPECT_TRUE(r.Equals(Rect(5, 0, 5, 5)));
}

TEST(SplitAroundRectTest, PiecesAroundAnInnerRectangleOnTheTopEdge) {
    const Rect outer(0, 0, 100, 80);
    const Rect inner(20, 0, 40, 30);
    Rect pieces[4];
    Rect sources[4];
    SplitAroundRect(outer, inner, pieces, Rect(10, 10, 0, 0), sources, 2.0, 2.0);
    EXPECT_TRUE(pieces[0].Equals(Rect(0, 0, 100, 0))) << "above";
    EXPECT_TRUE(pieces[1].Equals(Rect(0, 0, 20, 80))) << "left";
    EXPECT_TRUE(pieces[2].Equals(Rect(60, 0, 40, 80))) << "right";
    EXPECT_TRUE(pieces[3].Equals(Rect(20, 30, 40, 50))) << "below";
    EXPECT_TRUE(sources[2].Equals(Rect(40, 10, 20, 40)));
    EXPECT_TRUE(sources[3].Equals(Rect(20, 25, 20, 25)));
}

// The core's display answers the board's zoom limits in thousandths.
long g_maxZoom = 0;
long g_minZoom = 0;

void __stdcall LimitsDecoder(void* data) {
    ParamStream700 view(0, 0);
    view.AttachPacket(data);
    if ((static_cast<PacketHeader700*>(data)->FunctionCode & 0xFFFF) == qor::kOpDispInquire) {
        const long item = view.GetInt(1);
        const uint32_t at = view.GetAddress(2);
        if (at != 0) {
            *reinterpret_cast<int32_t*>(static_cast<uintptr_t>(at)) =
                item == 3195 ? g_maxZoom : item == 3196 ? g_minZoom : 0;
        }
        view.SetStatus(1);
        return;
    }
    view.SetStatus(-1);
}

TEST(BoardZoomLimitsTest, MinimumZeroReadsOneAndOmbrixBoardsReadOneToEight) {
    QorTestReset();
    QorTestSetDecoder(&LimitsDecoder);
    AdapterList* list = GetAdapterList();
    ASSERT_NE(nullptr, list);
    AdapterRecord* first = list->GetRecord(0);
    ASSERT_NE(nullptr, first);
    const long display = qor::MakeLibraryId(qor::kTypeVga, 1, qor::kKindDisplay, 1);
    struct Case {
        long max, min;
        bool ombrix;
        double wantMax, wantMin;
    };
    const Case cases[] = {
        {4000, 0, false, 4.0, 1.0},
        {4000, 250, false, 4.0, 0.25},
        {4000, 250, true, 8.0, 1.0},
        {0, 250, true, 0.0, 0.25},
    };
    const uint8_t ombrix = first->EmulateOmbrix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        g_maxZoom = c.max;
        g_minZoom = c.min;
        first->EmulateOmbrix = c.ombrix ? 1 : 0;
        double maxZoom = -1.0;
        double minZoom = -1.0;
        ReadBoardZoomLimits(display, &maxZoom, &minZoom);
        EXPECT_DOUBLE_EQ(c.wantMax, maxZoom);
        EXPECT_DOUBLE_EQ(c.wantMin, minZoom);
    }
    first->EmulateOmbrix = ombrix;
    QorTestReset();
}

}  // namespace
