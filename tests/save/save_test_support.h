// Shared helpers of the save tests: a clean simulation, crafted documents
// and saves, and reading saves back.
#ifndef GROVIX_TESTS_SAVE_SAVE_TEST_SUPPORT_H
#define GROVIX_TESTS_SAVE_SAVE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "save/bson/bson.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_format.h"
#include "save/save_host.h"
#include "save/save_state.h"
#include "sim/balls.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

typedef std::vector<uint8_t> bytes_t;

static int save_test_quiet_print(const char *, ...)
{
    return 0;
}

// What the error and info hooks were shown.
inline std::string &save_test_boxes()
{
    static std::string shown;
    return shown;
}

static void save_test_error_box(const char *message)
{
    save_test_boxes() += std::string("error:") + message + "\n";
}

static void save_test_info_box(const char *title, const char *message)
{
    save_test_boxes() += std::string("info:") + title + ":" + message + "\n";
}

// A reset simulation with the settings at their start values, the element
// table as built, the dump silenced and the dialogs recorded.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static element_props pristine[element_count];
        static int copied;
        if (!copied) {
            memcpy(pristine, element_table, sizeof(pristine));
            copied = 1;
        }
        memcpy(element_table, pristine, sizeof(pristine));
        // A load that made an element a moving solid rebuilt the move table
        // from the changed row; build it from the restored one.
        sim_build_move_table();
        grav_alloc_maps();
        bframe = 0;
        sim_reset();
        paused = 0;
        legacyEnable = 0;
        waterEEnabled = 0;
        gravityMode = 0;
        airMode = 0;
        msrotation = 0;
        aheat_enable = 0;
        decorations_shown = 1;
        hud_enable = 1;
        max_frames = 25;
        show_hidden = 0;
        visible_sections = 16;
        active_menu = 0;
        save_mode = 3;
        saved_error = save_show_error;
        saved_info = save_show_info;
        bson_print_func = save_test_quiet_print;
        save_show_error = save_test_error_box;
        save_show_info = save_test_info_box;
        save_test_boxes().clear();
    }
    void TearDown() override
    {
        sim_reset();
        bson_print_func = printf;
        save_show_error = saved_error;
        save_show_info = saved_info;
    }
    void (*saved_error)(const char *);
    void (*saved_info)(const char *, const char *);
};

// Puts a live particle of type t at pixel (x, y) into slot i.
inline particle *save_test_place(int i, int t, int x, int y)
{
    particle *p = &parts[i];
    memset(p, 0, sizeof(*p));
    p->type = t;
    p->x = (float)x;
    p->y = (float)y;
    p->temp = 294.15f;
    particle_map[y][x] = map_word(i, t);
    if (i > last_index)
        last_index = i; // as creating it would
    return p;
}

// Saves the rectangle of the live simulation; empty on failure.
inline bytes_t save_test_build(int x, int y, int w, int h, int with_pressure = 0)
{
    int size = 0;
    uint8_t *data = save_build(&size, x, y, w, h, wall_map, velocity_x_map, velocity_y_map,
                               pressure_map, fan_vx_map, fan_vy_map, signs, parts, with_pressure);
    bytes_t out;
    if (data)
        out.assign(data, data + size);
    free(data);
    return out;
}

inline int save_test_load(const bytes_t &data, int mode, int x = 0, int y = 0)
{
    return save_load(data.data(), (int)data.size(), mode, x, y, wall_map, velocity_x_map,
                     velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
}

// The uncompressed document of a save.
inline bytes_t save_test_document(const bytes_t &save)
{
    if (save.size() < 12)
        return bytes_t();
    uint32_t size = save[8] | save[9] << 8 | save[10] << 16 | (uint32_t)save[11] << 24;
    bytes_t doc(size);
    unsigned int produced = size;
    int r = BZ2_bzBuffToBuffDecompress((char *)doc.data(), &produced, (char *)save.data() + 12,
                                       (unsigned int)save.size() - 12, 0, 0);
    if (r != BZ_OK)
        return bytes_t();
    doc.resize(produced);
    return doc;
}

// One top-level element of a document.
struct save_test_element {
    int type = 0;
    int int_value = 0;
    bytes_t binary;
    int subtype = 0;
};

inline int save_test_find(const bytes_t &doc, const char *key, save_test_element *out)
{
    bson_doc d;
    if (bson_doc_wrap(&d, (const char *)doc.data(), (int)doc.size()) != 0)
        return 0;
    bson_reader r;
    bson_reader_begin(&r, &d);
    while (bson_reader_next(&r)) {
        if (strcmp(bson_reader_key(&r), key) != 0)
            continue;
        out->type = bson_reader_kind(&r);
        out->int_value = bson_reader_int(&r);
        out->subtype = bson_reader_binary_subtype(&r);
        const uint8_t *b = (const uint8_t *)bson_reader_binary_data(&r);
        if (b)
            out->binary.assign(b, b + bson_reader_binary_length(&r));
        return 1;
    }
    return 0;
}

inline int save_test_has(const bytes_t &doc, const char *key)
{
    save_test_element e;
    return save_test_find(doc, key, &e);
}

// The bytes of the "parts" stream of a save.
inline bytes_t save_test_stream(const bytes_t &save)
{
    save_test_element e;
    if (!save_test_find(save_test_document(save), "parts", &e))
        return bytes_t();
    return e.binary;
}

// Compresses a document behind a header of the given fields.
inline bytes_t save_test_wrap(const bytes_t &doc, const char *magic, int version, int cell, int bw,
                              int bh, uint32_t header_size)
{
    bytes_t out(12 + doc.size() * 2 + 600);
    memcpy(out.data(), magic, 3);
    out[3] = '1';
    out[4] = (uint8_t)version;
    out[5] = (uint8_t)cell;
    out[6] = (uint8_t)bw;
    out[7] = (uint8_t)bh;
    for (int k = 0; k < 4; k++)
        out[8 + k] = (uint8_t)(header_size >> (8 * k));
    unsigned int size = (unsigned int)out.size() - 12;
    int r = BZ2_bzBuffToBuffCompress((char *)out.data() + 12, &size, (char *)doc.data(),
                                     (unsigned int)doc.size(), 9, 0, 0);
    EXPECT_EQ(BZ_OK, r);
    out.resize(12 + size);
    return out;
}

inline bytes_t save_test_wrap(const bytes_t &doc, const char *magic, int version, int bw, int bh)
{
    return save_test_wrap(doc, magic, version, 4, bw, bh, (uint32_t)doc.size());
}

// A document built by the caller's writer calls.
struct save_test_doc {
    bson_doc doc;
    save_test_doc() { bson_writer_init(&doc); }
    ~save_test_doc() { bson_doc_free(&doc); }
    bytes_t finish()
    {
        EXPECT_EQ(0, bson_writer_finish(&doc));
        const uint8_t *b = (const uint8_t *)bson_doc_bytes(&doc);
        return bytes_t(b, b + bson_doc_size(&doc));
    }
};

// partsPos for an area of bw x bh cells with the given (pixel, count) pairs.
inline bytes_t save_test_positions(int bw, int bh, const std::vector<std::pair<int, int>> &counts)
{
    bytes_t pos((size_t)48 * bw * bh, 0);
    for (const auto &c : counts) {
        pos[3 * c.first] = (uint8_t)(c.second >> 16);
        pos[3 * c.first + 1] = (uint8_t)(c.second >> 8);
        pos[3 * c.first + 2] = (uint8_t)c.second;
    }
    return pos;
}

// The number of live particles.
inline int save_test_count(int t = -1)
{
    int n = 0;
    for (int i = 0; i < max_parts; i++)
        n += parts[i].type != 0 && (t < 0 || parts[i].type == t);
    return n;
}

// The live particle at a pixel, by scanning the store.
inline particle *save_test_at(int x, int y)
{
    for (int i = 0; i < max_parts; i++) {
        particle *p = &parts[i];
        if (p->type && (int)(p->x + 0.5f) == x && (int)(p->y + 0.5f) == y)
            return p;
    }
    return NULL;
}

#endif
