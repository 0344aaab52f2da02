// Wall, tool and decoration-tool records, indexed by code - wall_first.
#include "sim/wall_table.h"

// Columns: name, colour 0xRRGGBB, glow colour (0 = none), draw style
// (-1 a tool that is never stored in a cell, 0..4 the cell pattern of a wall),
// menu description. Rows follow wall_code from WL_ELECWALL; the all-zero last
// record ends the table.
const wall_type wall_table[wall_count + 1] = {
    {"ELECWALL", 0xC0C0C0, 0x101010, 0, "Wall. Indestructible. Blocks everything. Conductive."}, // WL_ELECWALL
    {"EWALL", 0x808080, 0x808080, 0, "E-Wall. Becomes transparent when electricity is connected."}, // WL_EWALL
    {"DETECTOR", 0xFF8080, 0xFF2008, 1, "Detector. Generates electricity when a particle is inside."}, // WL_DETECTOR
    {"STREAM", 0x808080, 0x000000, 0, "Streamline. Set start point of a streamline."}, // WL_STREAM
    {"SIGN", 0x808080, 0x000000, -1, "Sign. Click on a sign to edit it or anywhere else to place a new one."}, // WL_SIGN
    {"FAN", 0x8080FF, 0x000000, 1, "Fan. Accelerates air. Use line tool to set direction and strength."}, // WL_FAN
    {"LIQUIDWALL", 0xC0C0C0, 0x101010, 2, "Wall. Blocks most particles but lets liquids through. Conductive."}, // WL_LIQUIDWALL
    {"ABSORBWALL", 0x808080, 0x000000, 1, "Wall. Absorbs particles but lets air currents through."}, // WL_ABSORBWALL
    {"ERASE", 0x808080, 0x000000, -1, "Erases walls."}, // WL_ERASE
    {"WALL", 0x808080, 0x000000, 3, "Wall. Indestructible. Blocks everything."}, // WL_WALL
    {"AIRWALL", 0x3C3C3C, 0x000000, 1, "Wall. Indestructible. Blocks particles, allows air"}, // WL_AIRWALL
    {"POWDERWALL", 0x575757, 0x000000, 1, "Wall. Indestructible. Blocks liquids and gases, allows powders"}, // WL_POWDERWALL
    {"ELECWALL2", 0xFFFF22, 0x101010, 2, "Conductor, allows particles, conducts electricity"}, // WL_ELECWALL2
    {"EHOLE", 0x242424, 0x101010, 0, "E-Hole, absorbs particles, release them when powered"}, // WL_EHOLE
    {"AIR", 0xFFFFFF, 0x000000, -1, "Air, creates airflow and pressure"}, // WL_AIR
    {"HEAT", 0xFFBB00, 0x000000, -1, "Heats the targeted element."}, // WL_HEAT
    {"COOL", 0x00BBFF, 0x000000, -1, "Cools the targeted element."}, // WL_COOL
    {"VAC", 0x303030, 0x000000, -1, "Vacuum, reduces air pressure."}, // WL_VAC
    {"GASWALL", 0x579777, 0x000000, 1, "Wall. Indestructible. Blocks liquids and solids, allows gases"}, // WL_GASWALL
    {"WIND", 0x000000, 0x000000, -1, "Drag tool"}, // WL_WIND
    {"GRAVWALL", 0xFFEE00, 0xAA9900, 4, "Gravity wall"}, // WL_GRAVWALL
    {"PGRV", 0x0000BB, 0x000000, -1, "Positive gravity tool."}, // WL_PGRV
    {"NGRV", 0x000099, 0x000000, -1, "Negative gravity tool."}, // WL_NGRV
    {"ENERGYWALL", 0xFFAA00, 0xAA5500, 4, "Energy wall, allows only energy type particles to pass"}, // WL_ENERGYWALL
    {"PROP", 0xFFAA00, 0x000000, -1, "Property drawing tool"}, // WL_PROP
    {"ERASEALL", 0x808080, 0x000000, -1, "Erases walls, particles, and signs"}, // WL_ERASEALL
    {"DRAW", 0xFF0000, 0x000000, -1, "Draw"}, // WL_DECO_DRAW
    {"ERASE", 0x000000, 0x000000, -1, "Erase"}, // WL_DECO_ERASE
    {"LIGH", 0xDDDDDD, 0x000000, -1, "Lighten"}, // WL_DECO_LIGH
    {"DARK", 0x111111, 0x000000, -1, "Darken"}, // WL_DECO_DARK
    {"SMDG", 0x00FF00, 0x000000, -1, "Smudge"}, // WL_DECO_SMDG
    {nullptr, 0, 0, 0, nullptr},
};
