// Save previews of both formats, and the upload thumbnail.
//
// The preview readers follow the decoders' layouts exactly but only paint:
// they never touch the simulation. Every size comes from the save's header
// and is bounded before anything is allocated; every read checks the body.
#include "save/save_preview.h"

#include <bzlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/primitives.h"
#include "save/bson/bson.h"
#include "save/save_format.h"
#include "save/save_legacy.h"
#include "save/save_stream.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

// Turns a save into a picture straight from its bytes, and the live simulation into a thumbnail
// map. save_render_preview picks a reader by the first three bytes. Both readers check the header,
// unpack the bzip2 body into a temporary buffer, paint walls first and particles over them, and
// give the pixel array to the caller. The newer reader collects its maps from a BSON document and
// has save_stream_visit call back for each particle, while the legacy one steps through byte
// planes with a cursor. A body that runs short costs the whole picture, and the result is NULL.
enum : uint32_t {
    preview_dark = 0x202020,
    preview_grey = 0x808080,
    preview_ehole = 0x242424,
};

// Pixels of the draw styles 1..4, [style - 1][row][column]: 0 untouched,
// 1 wall colour, 2 glow colour, 3 dark grey.
static const uint8_t preview_styles[4][4][4] = {
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}},
    {{1, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {{1, 2, 3, 3}, {3, 1, 2, 3}, {3, 3, 1, 2}, {2, 3, 3, 1}},
};

// Cell (cx, cy) of a picture iw pixels wide that holds it whole.
static void preview_paint_wall(uint32_t *img, int iw, int cx, int cy, int code)
{
    // An unknown code paints nothing. The test also guards the table index below, which counts
    // from wall_first.
    if (!wall_valid(code))
        return;
    const wall_type *t = &wall_table[code - wall_first];
    uint32_t colours[4] = {0, t->colour, t->glow_colour, preview_dark};
    // Top left pixel of the cell: with 4-pixel cells and iw 40, cell (2, 1) starts at 1 * 4 * 40 +
    // 2 * 4 = 168.
    uint32_t *cell = img + (cy * cell_size) * iw + cx * cell_size;
    // Other styles have no pattern here and leave the cell as it is, which also keeps draw_style -
    // 1 inside preview_styles.
    if (t->draw_style >= 1 && t->draw_style <= 4) {
        for (int row = 0; row < 4; row++)
            for (int col = 0; col < 4; col++)
                if (preview_styles[t->draw_style - 1][row][col])
                    cell[row * iw + col] = colours[preview_styles[t->draw_style - 1][row][col]];
    }
    // Three walls get a pattern of their own over the style's. WL_ELECWALL sets all 16 pixels,
    // grey except where row and column are both even; WL_EWALL skips only pixels with an odd row
    // and an odd column; WL_EHOLE sets just the four even-even ones, so the style shows through
    // elsewhere.
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 4; col++) {
            uint32_t *p = &cell[row * iw + col];
            int even = (col & 1) == 0, even_row = (row & 1) == 0;
            if (code == WL_ELECWALL)
                *p = even && even_row ? t->colour : preview_grey;
            else if (code == WL_EWALL && (even || even_row))
                *p = t->colour;
            else if (code == WL_EHOLE && even && even_row)
                *p = preview_ehole;
        }
    }
}

// Takes the picture size before the coordinates, whereas gfx_draw_line_stride takes it last, so
// mind the order when changing a call.
static void preview_line(uint32_t *img, int w, int h, int x1, int y1, int x2, int y2, int r, int g,
                         int b)
{
    gfx_draw_line_stride(img, x1, y1, x2, y2, r, g, b, w, h);
}

// A STKM, STK2 or FIGH at (x, y) as lines, clipped to the picture.
static void preview_draw_figure(uint32_t *img, int w, int h, int x, int y, int t)
{
    // The head of a FIGH is a diamond reaching two pixels from (x, y), that of the others a square
    // of the same reach. Apart from the square's top bar, a part is drawn only if its lowest row
    // is in the picture: with h 100 and y 90 the upper legs (row 96) appear and the lower ones
    // (row 102) do not.
    if (t == EL_FIGH) {
        if (y + 2 < h) {
            preview_line(img, w, h, x - 2, y, x, y - 2, 255, 224, 178);
            preview_line(img, w, h, x - 2, y, x, y + 2, 255, 224, 178);
            preview_line(img, w, h, x, y - 2, x + 2, y, 255, 224, 178);
            preview_line(img, w, h, x, y + 2, x + 2, y, 255, 224, 178);
        }
    } else {
        preview_line(img, w, h, x - 2, y - 2, x + 2, y - 2, 255, 224, 178);
        if (y + 2 < h) {
            preview_line(img, w, h, x - 2, y + 2, x + 2, y + 2, 255, 224, 178);
            preview_line(img, w, h, x - 2, y - 2, x - 2, y + 2, 255, 224, 178);
            preview_line(img, w, h, x + 2, y - 2, x + 2, y + 2, 255, 224, 178);
        }
    }
    // Red and green of the legs: white for two of the figures, bluish for STK2.
    int k = t == EL_STK2 ? 100 : 255;
    if (y + 6 < h) {
        preview_line(img, w, h, x, y + 3, x - 1, y + 6, k, k, 255);
        preview_line(img, w, h, x, y + 3, x + 1, y + 6, k, k, 255);
    }
    if (y + 12 < h) {
        preview_line(img, w, h, x - 1, y + 6, x - 3, y + 12, k, k, 255);
        preview_line(img, w, h, x + 1, y + 6, x + 3, y + 12, k, k, 255);
    }
}

static int preview_is_figure(int t)
{
    return t == EL_STKM || t == EL_STK2 || t == EL_FIGH;
}

static uint32_t preview_element_colour(int t)
{
    // Id 0 and ids off the table come out black. The mask clears the top byte, so that the word
    // stays 0x00RRGGBB.
    return t >= 1 && t < element_count ? element_table[t].colour & 0xFFFFFF : 0;
}

struct preview_picture {
    uint32_t *img;
    int w, h;
};

// Runs in stream order, so where several records share a pixel the last one shows. The index stays
// in the picture because the stream is given the picture's own width and height.
static void preview_visit_record(void *ctx, int px, int py, const particle *p)
{
    preview_picture *pic = (preview_picture *)ctx;
    // Figures leave before the blend, so their decoration colour has no effect.
    if (preview_is_figure(p->type)) {
        preview_draw_figure(pic->img, pic->w, pic->h, px, py, p->type);
        return;
    }
    uint32_t c = preview_element_colour(p->type);
    if (p->dcolour) {
        // The top byte of dcolour weighs it against the element's colour, channel by channel. With
        // a 128, d 200 and e 100 the sum is 38300, and 38300 >> 8 = 149. The shift divides by 256,
        // not 255, so d 255 at full weight gives 254.
        uint32_t a = p->dcolour >> 24, out = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            uint32_t d = (p->dcolour >> shift) & 0xFF, e = (c >> shift) & 0xFF;
            out |= ((d * a + e * (255 - a)) >> 8) << shift;
        }
        c = out;
    }
    pic->img[py * pic->w + px] = c;
}

struct preview_blob {
    const uint8_t *data;
    int length;
};

// The binary maps the preview needs, with the decoder's datatype message.
static void preview_take_map(const bson_reader *r, preview_blob *slot, const char *name)
{
    int type = bson_reader_kind(r);
    int subtype = bson_reader_binary_subtype(r);
    int length = bson_reader_binary_length(r);
    // A map of the wrong kind or an empty one leaves the slot as it was and the scan goes on. A
    // repeated key with good data replaces the earlier map.
    if (type == bson_bindata && subtype == save_subtype && length > 0) {
        slot->data = (const uint8_t *)bson_reader_binary_data(r);
        slot->length = length;
        return;
    }
    fprintf(stderr, "Invalid datatype of %s data: %d[%d] %d[%d] %d[%d]\n", name, type,
            type == bson_bindata, subtype, subtype == save_subtype, length, length > 0);
}

struct preview_document {
    preview_blob parts, parts_pos, walls;
    int mod_version;
};

// 0, or -1 when the save is not compatible or the document is corrupt.
static int preview_scan(const bson_doc *doc, preview_document *d)
{
    bson_reader r;
    bson_reader_begin(&r, doc);
    while (bson_reader_next(&r) != bson_eoo) {
        const char *key = bson_reader_key(&r);
        if (strcmp(key, "parts") == 0) {
            preview_take_map(&r, &d->parts, "particle");
        } else if (strcmp(key, "partsPos") == 0) {
            preview_take_map(&r, &d->parts_pos, "particle position");
        } else if (strcmp(key, "wallMap") == 0) {
            preview_take_map(&r, &d->walls, "wall");
        } else if (strcmp(key, "compatible_with") == 0 || strcmp(key, "Orwen5's_Mod") == 0) {
            if (bson_reader_kind(&r) != bson_int) {
                fprintf(stderr, "Wrong type for %s\n", key);
                continue;
            }
            // Only two names get this far, so the first letter tells them apart. Another key in
            // the condition above would need a different test.
            if (key[0] == 'O') {
                d->mod_version = bson_reader_int(&r);
            } else if (bson_reader_int(&r) > save_newest_compatible) {
                fprintf(stderr, "Save is not compatible\n");
                return -1;
            }
        }
    }
    // The end of the loop alone does not tell a complete document from a broken one, so the reader
    // is asked afterwards.
    if (bson_reader_failed(&r)) {
        fprintf(stderr, "Save data corrupt\n");
        return -1;
    }
    return 0;
}

// The decompressed document of an ogs_save, with one zero after it; NULL
// after the decoder's messages.
static uint8_t *preview_decompress_bson(const uint8_t *data, int length, uint32_t size, bson_doc *doc)
{
    uint8_t *body = (uint8_t *)malloc((size_t)size + 1);
    if (!body) {
        fprintf(stderr, "Internal error while parsing save: could not allocate buffer\n");
        return NULL;
    }
    unsigned int produced = size;
    int r = BZ2_bzBuffToBuffDecompress((char *)body, &produced, (char *)data + save_header_size,
                                       (unsigned int)(length - save_header_size), 0, 0);
    // The header's size, the count of bytes unpacked and the document's own size must all agree.
    // produced goes in as the room available and comes back as the bytes written.
    if (r != BZ_OK || produced != size || bson_doc_wrap(doc, (const char *)body, (int)produced) != 0 ||
        bson_doc_size(doc) != (int)size) {
        fprintf(stderr, "Unable to decompress\n");
        free(body);
        return NULL;
    }
    body[size] = 0;
    return body;
}

// Walls and particles of a scanned document into a zeroed picture; 0 or -1.
static int preview_paint_bson(const preview_document *d, const save_header *h, preview_picture *pic)
{
    int bw = h->width, bh = h->height;
    if (d->walls.data) {
        // One byte per cell, row by row. A longer map is accepted and its tail ignored.
        if (d->walls.length < bw * bh) {
            fprintf(stderr, "Not enough wall data\n");
            return -1;
        }
        for (int cy = 0; cy < bh; cy++)
            for (int cx = 0; cx < bw; cx++)
                if (d->walls.data[cy * bw + cx])
                    preview_paint_wall(pic->img, pic->w, cx, cy,
                                       save_map_old_wall(d->walls.data[cy * bw + cx]));
    }
    // Without both maps there are no particles to read, and the picture of the walls alone counts
    // as a success.
    if (!d->parts.data || !d->parts_pos.data)
        return 0;
    // 48 is three count bytes for each of a cell's 16 pixels, so 10 x 5 cells need 2400 bytes.
    // save_count_at reads them without a bounds check, so this test has to come before the visit.
    if (d->parts_pos.length < 48 * bw * bh) {
        fprintf(stderr, "Not enough particle position data\n");
        return -1;
    }
    save_stream s;
    memset(&s, 0, sizeof(s));
    s.parts = d->parts.data;
    s.parts_length = d->parts.length;
    s.positions = d->parts_pos.data;
    s.width = pic->w;
    s.height = pic->h;
    // A document whose mod_version equals save_generation is read by the rules of version 84,
    // whatever its header says. first_id is derived from this choice and so has to be set after
    // it.
    s.version = d->mod_version == save_generation ? 84 : h->version;
    s.mod_version = d->mod_version;
    s.first_id = save_first_fixed_id(s.version);
    return save_stream_visit(&s, preview_visit_record, pic);
}

uint32_t *save_render_preview_bson(const uint8_t *data, int length, int *width, int *height)
{
    if (!data || length < save_min_length)
        return NULL;
    save_header h;
    // The size is handed out before the checks below, so a caller can find it set although the
    // result is NULL.
    save_read_header(data, length, &h);
    *width = h.width * cell_size;
    *height = h.height * cell_size;
    if (h.version > 83 && h.version != 222)
        fprintf(stderr, "Save from newer version\n");
    if (h.cell_size > save_cell_size) {
        fprintf(stderr, "Cell size mismatch\n");
        return NULL;
    }
    // These limits hold down both allocations that follow, the body and the picture, as their
    // sizes come from the save itself.
    if (h.width > cell_cols || h.height > cell_rows || h.body_size > (uint32_t)save_max_document_size) {
        fprintf(stderr, "Save too large\n");
        return NULL;
    }
    if (h.width == 0 || h.height == 0)
        return NULL;
    bson_doc doc;
    uint8_t *body = preview_decompress_bson(data, length, h.body_size, &doc);
    if (!body)
        return NULL;
    preview_document d;
    memset(&d, 0, sizeof(d));
    preview_picture pic = {NULL, *width, *height};
    // The document wraps body and the maps are read from it, so body can be freed only after the
    // painting.
    if (preview_scan(&doc, &d) == 0) {
        pic.img = (uint32_t *)calloc((size_t)pic.w * (size_t)pic.h, sizeof(uint32_t));
        if (pic.img && preview_paint_bson(&d, &h, &pic) != 0) {
            free(pic.img);
            pic.img = NULL;
        }
    }
    free(body);
    return pic.img;
}

// A cursor over a legacy body.
struct preview_body {
    const uint8_t *bytes;
    int length, pos;
};

static const uint8_t *preview_take(preview_body *b, int64_t n)
{
    // Comparing with what is left, rather than adding to pos, keeps a large n from overflowing.
    // Taking 0 bytes succeeds with a non-null pointer, so the empty planes of a save without
    // particles pass.
    if (n < 0 || n > b->length - b->pos)
        return NULL;
    const uint8_t *p = b->bytes + b->pos;
    b->pos += (int)n;
    return p;
}

// Planes after the walls; 0, or -1 when the body is short. types gets the
// element of each particle pixel, pixel its index in the picture.
static int preview_paint_legacy_planes(preview_body *b, int V, preview_picture *pic)
{
    int v, g;
    save_legacy_version(V, &v, &g);
    int pixels = pic->w * pic->h;
    const uint8_t *type_plane = preview_take(b, pixels);
    if (!type_plane)
        return -1;
    int *where = (int *)malloc(((size_t)pixels + 1) * sizeof(int));
    uint8_t *types = (uint8_t *)malloc((size_t)pixels + 1);
    int n = 0, result = -1;
    if (!where || !types)
        goto done;
    for (int i = 0; i < pixels; i++) {
        if (!type_plane[i])
            continue;
        int t = save_legacy_fix_type(type_plane[i], g);
        int x = i % pic->w, y = i / pic->w;
        if (preview_is_figure(t))
            preview_draw_figure(pic->img, pic->w, pic->h, x, y, t);
        else
            pic->img[i] = preview_element_colour(t);
        // Keeps the fixed-up id, not the stored byte, because save_legacy_has_tmp2 expects it that
        // way.
        types[n] = (uint8_t)t;
        where[n++] = i;
    }
    // Data the picture has no use for must still be stepped over in stored order, or the colours
    // below would be read from the wrong place. Ten particles take 20 + 10 = 30 bytes with V 43,
    // and 20 + 20 + 20 = 60 with V 44.
    if (!preview_take(b, 2 * (int64_t)n) || !preview_take(b, (int64_t)(V < 44 ? 1 : 2) * n) ||
        (V > 43 && !preview_take(b, 2 * (int64_t)n)))
        goto done;
    // Only some elements have a byte here, so the length is found by asking for each particle in
    // turn. This test goes by v, while its neighbours go by the raw byte V.
    if (v >= 53) {
        for (int k = 0; k < n; k++)
            if (save_legacy_has_tmp2(types[k], v, g) && !preview_take(b, 1))
                goto done;
    }
    if (V > 48) {
        const uint8_t *deco[4];
        for (int plane = 0; plane < 4; plane++)
            if (!(deco[plane] = preview_take(b, n)))
                goto done;
        // A nonzero first byte clears the element's colour before the stored one goes in. With
        // zero the stored bytes are OR-ed into it: 0x102030 with a red byte of 1 becomes 0x112030.
        for (int k = 0; k < n; k++) {
            uint32_t *p = &pic->img[where[k]];
            if (deco[0][k])
                *p = 0;
            *p |= (uint32_t)deco[1][k] << 16 | (uint32_t)deco[2][k] << 8 | deco[3][k];
        }
    }
    result = 0;
done:
    // Each exit after the allocations passes here, with result still -1 unless all planes were
    // read.
    free(where);
    free(types);
    return result;
}

uint32_t *save_render_preview_legacy(const uint8_t *data, int length, int *width, int *height)
{
    if (!data || length < save_min_length ||
        (memcmp(data, "GSv", 3) != 0 && memcmp(data, "fuC", 3) != 0) || data[5] != cell_size)
        return NULL;
    int bw = data[6], bh = data[7];
    *width = bw * cell_size;
    *height = bh * cell_size;
    uint32_t size = (uint32_t)data[8] | (uint32_t)data[9] << 8 | (uint32_t)data[10] << 16 |
                    (uint32_t)data[11] << 24;
    // bw and bh are single bytes, so with 4-pixel cells a side is at most 1020 pixels and the int
    // products below cannot overflow.
    if (bw == 0 || bh == 0 || size > (uint32_t)save_max_document_size)
        return NULL;
    uint8_t *body = (uint8_t *)malloc((size_t)size + 1);
    if (!body)
        return NULL;
    unsigned int produced = size;
    int r = BZ2_bzBuffToBuffDecompress((char *)body, &produced, (char *)data + save_header_size,
                                       (unsigned int)(length - save_header_size), 0, 0);
    // The cursor ends at what was really unpacked, which may be less than the header's size.
    preview_body b = {body, (int)produced, 0};
    preview_picture pic = {NULL, *width, *height};
    // Requiring the whole wall plane here means that the first take below cannot fail.
    if (r == BZ_OK && (int)produced >= bw * bh)
        pic.img = (uint32_t *)calloc((size_t)pic.w * (size_t)pic.h, sizeof(uint32_t));
    if (pic.img) {
        const uint8_t *walls = preview_take(&b, bw * bh);
        int fans = 0;
        for (int k = 0; k < bw * bh; k++) {
            int code = save_legacy_wall_code(walls[k]);
            if (walls[k])
                preview_paint_wall(pic.img, pic.w, k % bw, k / bw, code);
            // Each WL_FAN cell has two bytes between the wall plane and the particle planes. Three
            // fans move the particle planes on by 6 bytes.
            fans += code == WL_FAN;
        }
        if (!preview_take(&b, 2 * (int64_t)fans) || preview_paint_legacy_planes(&b, data[4], &pic) != 0) {
            free(pic.img);
            pic.img = NULL;
        }
    }
    free(body);
    return pic.img;
}

uint32_t *save_render_preview(const uint8_t *data, int length, int *width, int *height)
{
    if (!data || length <= 15)
        return NULL;
    if (memcmp(data, "OGS", 3) == 0 || memcmp(data, "OGM", 3) == 0)
        return save_render_preview_bson(data, length, width, height);
    if (memcmp(data, "GSv", 3) == 0 || memcmp(data, "fuC", 3) == 0)
        return save_render_preview_legacy(data, length, width, height);
    return NULL;
}

uint8_t *save_build_thumbnail(int *size, int compress)
{
    uint8_t *map = (uint8_t *)calloc(thumbnail_map_size, 1);
    if (!map)
        return NULL;
    for (int i = 0; i < max_parts; i++) {
        const particle *p = &parts[i];
        if (!p->type)
            continue;
        // Adding a half picks the nearest pixel: x 10.6 goes to 11.
        int x = save_float_to_int(p->x + 0.5f), y = save_float_to_int(p->y + 0.5f);
        if (sim_in_grid(x, y))
            map[y * grid_width + x] = (uint8_t)p->type;
    }
    // Walls go in after the particles, so 255 replaces any id in the same cell. k counts a cell's
    // pixels row by row: with 4-pixel cells, k 6 is row 1, column 2.
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            if (wall_map[cy][cx])
                for (int k = 0; k < cell_size * cell_size; k++)
                    map[(cy * cell_size + k / cell_size) * grid_width + cx * cell_size + k % cell_size] = 255;
    if (!compress) {
        *size = thumbnail_map_size;
        return map;
    }
    // The size covers bzip2's worst case of the input plus 1% plus 600 bytes: 235008 + 2351 + 600
    // = 237959, and 8 for the header make 237967. A change of the map size must change it too.
    uint8_t *out = (uint8_t *)malloc(thumbnail_buffer_size);
    if (!out) {
        free(map);
        return NULL;
    }
    static const uint8_t header[thumbnail_header_size] = {'S', 'h', 'I', 't', 181, 4, 153, 96};
    memcpy(out, header, sizeof(header));
    // Goes in as the room behind the header and comes back as the compressed length.
    unsigned int packed = thumbnail_buffer_size - thumbnail_header_size;
    int r = BZ2_bzBuffToBuffCompress((char *)out + thumbnail_header_size, &packed, (char *)map,
                                     thumbnail_map_size, 9, 0, 0);
    free(map);
    if (r != BZ_OK) {
        free(out);
        return NULL;
    }
    *size = (int)packed + thumbnail_header_size;
    return out;
}
