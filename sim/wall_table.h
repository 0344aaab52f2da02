// Wall, tool and decoration-tool codes and their records.
#ifndef GROVIX_SIM_WALL_TABLE_H
#define GROVIX_SIM_WALL_TABLE_H

#include <stdint.h>

// Codes stored in wall_map (walls) or applied as tools. Menus and drawing
// operations carry them as code + 100 (tool codes 222..252).
enum wall_code {
    WL_ELECWALL = 122,
    WL_EWALL = 123,
    WL_DETECTOR = 124,
    WL_STREAM = 125,
    WL_SIGN = 126,
    WL_FAN = 127,
    WL_LIQUIDWALL = 128,
    WL_ABSORBWALL = 129,
    WL_ERASE = 130,
    WL_WALL = 131,
    WL_AIRWALL = 132,
    WL_POWDERWALL = 133,
    WL_ELECWALL2 = 134,
    WL_EHOLE = 135,
    WL_AIR = 136,
    WL_HEAT = 137,
    WL_COOL = 138,
    WL_VAC = 139,
    WL_GASWALL = 140,
    WL_WIND = 141,
    WL_GRAVWALL = 142,
    WL_PGRV = 143,
    WL_NGRV = 144,
    WL_ENERGYWALL = 145,
    WL_PROP = 146,
    WL_ERASEALL = 147,
    WL_DECO_DRAW = 148,
    WL_DECO_ERASE = 149,
    WL_DECO_LIGH = 150,
    WL_DECO_DARK = 151,
    WL_DECO_SMDG = 152,
    wall_first = 122,
    wall_last = 152,
    wall_count = 31,
    tool_code_offset = 100,
};

// Tool codes (wall code + 100).
enum tool_code {
    TOOL_SIGN = 226,
    TOOL_ERASE = 230,
    TOOL_AIR = 236,
    TOOL_HEAT = 237,
    TOOL_COOL = 238,
    TOOL_VAC = 239,
    TOOL_WIND = 241,
    TOOL_PGRV = 243,
    TOOL_NGRV = 244,
    TOOL_PROP = 246,
    TOOL_ERASEALL = 247,
    TOOL_DECO_DRAW = 248,
    TOOL_DECO_ERASE = 249,
    TOOL_DECO_LIGH = 250,
    TOOL_DECO_DARK = 251,
    TOOL_DECO_SMDG = 252,
};

struct wall_type {
    const char *name;
    uint32_t colour;       // 0xRRGGBB
    uint32_t glow_colour;  // 0xRRGGBB, 0 = no glow
    int32_t draw_style;    // -1 a tool (never stored in a cell), 0..4 cell pattern
    const char *description;
};

// Records for codes 122..152 (index code - 122), then an all-zero record.
extern const wall_type wall_table[wall_count + 1];

inline int wall_valid(int code) { return code >= wall_first && code <= wall_last; }
// A code that may stand in wall_map.
inline int wall_is_wall(int code) { return wall_valid(code) && wall_table[code - wall_first].draw_style >= 0; }

#endif
