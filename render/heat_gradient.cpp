// The heat colour table, interpolated at compile time between anchor rows.
#include "render/heat_gradient.h"

// Builds the 1024-entry RGB table at compile time: heat_build walks neighbouring anchors,
// heat_lerp computes the colours between them, and heat_gradient exposes the finished bytes.
struct heat_anchor {
    int entry, r, g, b;
};

// Entries must rise strictly from 0 to 1023; two equal ones would make span 0 and divide by zero.
static constexpr heat_anchor heat_anchors[] = {
    {0, 43, 0, 255},    {32, 0, 135, 255},  {128, 0, 255, 140}, {256, 70, 255, 1},   {448, 245, 227, 0},
    {512, 255, 182, 0}, {704, 255, 11, 0},  {768, 255, 0, 23},  {1023, 255, 0, 212},
};
static constexpr int heat_anchor_count = sizeof(heat_anchors) / sizeof(heat_anchors[0]);

struct heat_table {
    uint8_t bytes[heat_gradient_bytes];
};

// Rounded linear step from a to b at k of span.
static constexpr int heat_lerp(int a, int b, int k, int span)
{
    int v = a * (span - k) + b * k;
    // Half the span rounds to nearest: 43 to 0 at 16 of 32 gives (688 + 16) / 32 = 22.
    return (v + span / 2) / span;
}

static constexpr heat_table heat_build(void)
{
    heat_table t{};
    for (int s = 0; s + 1 < heat_anchor_count; s++) {
        const heat_anchor &lo = heat_anchors[s], &hi = heat_anchors[s + 1];
        int span = hi.entry - lo.entry;
        // Both ends are included, so inner anchors are written twice with the same colour.
        for (int e = lo.entry; e <= hi.entry; e++) {
            int k = e - lo.entry;
            t.bytes[e * 3] = (uint8_t)heat_lerp(lo.r, hi.r, k, span);
            t.bytes[e * 3 + 1] = (uint8_t)heat_lerp(lo.g, hi.g, k, span);
            t.bytes[e * 3 + 2] = (uint8_t)heat_lerp(lo.b, hi.b, k, span);
        }
    }
    return t;
}

static constexpr heat_table heat_table_data = heat_build();

const uint8_t *const heat_gradient = heat_table_data.bytes;
