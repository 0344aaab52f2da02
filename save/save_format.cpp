// The ogs_save header and the byte encodings of saved fields.
#include "save/save_format.h"

#include <math.h>
#include <string.h>

#include "sim/wall_table.h"

// Turns save fields into bytes and back, and maps the ids of older saves to current ones. The
// header is split and joined byte by byte, the size with its low byte first, so neither struct
// padding nor the machine's byte order matters. The float encoders pass through save_float_to_int
// and limit their range before narrowing.
int save_read_header(const uint8_t *data, int length, save_header *h)
{
    if (!data || length < save_header_size)
        return -1;
    memcpy(h->magic, data, 3);
    h->variant = data[3];
    h->version = data[4];
    h->cell_size = data[5];
    h->width = data[6];
    h->height = data[7];
    h->body_size = (uint32_t)data[8] | (uint32_t)data[9] << 8 | (uint32_t)data[10] << 16 |
                   (uint32_t)data[11] << 24;
    return 0;
}

void save_write_header(uint8_t *out, const save_header *h)
{
    memcpy(out, h->magic, 3);
    out[3] = h->variant;
    out[4] = h->version;
    out[5] = h->cell_size;
    out[6] = h->width;
    out[7] = h->height;
    for (int k = 0; k < 4; k++)
        out[8 + k] = (uint8_t)(h->body_size >> (8 * k));
}

int save_scanned_slots(void)
{
    if (last_index < 0)
        return 0;
    return last_index < max_parts ? last_index + 1 : max_parts;
}

int save_float_to_int(float v)
{
    if (isnan(v))
        return 0;
    // The constant rounds to 2 to the power 31 as a float, the first value an int cannot hold;
    // casting that would be undefined.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (int)v;
}

static uint8_t save_clamp_byte(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint8_t save_encode_velocity(float v)
{
    // Adding 127.5 and truncating rounds to the nearest step: 1.0 gives 143.5, is stored as 143
    // and decodes to 1.0. Decoded values run from -7.9375 to 8.
    return save_clamp_byte(save_float_to_int(v * 16.0f + 127.5f));
}

float save_decode_velocity(uint8_t b)
{
    return (b - 127) / 16.0f;
}

uint8_t save_encode_fan(float v)
{
    return save_clamp_byte(save_float_to_int(v * 64.0f + 127.5f));
}

float save_decode_fan(uint8_t b)
{
    return (b - 127) / 64.0f;
}

uint16_t save_encode_pressure(float p)
{
    // NaN pressure is saved as 0.
    float c = isnan(p) ? 0.0f : p < -255.0f ? -255.0f : p > 255.0f ? 255.0f : p;
    // The clamp keeps the product between 128 and 65408, inside 16 bits; pressure 0 is stored as
    // 32768.
    return (uint16_t)save_float_to_int((c + 256.0f) * 128.0f);
}

float save_decode_pressure(uint16_t u)
{
    return u / 128.0f - 256.0f;
}

int save_map_old_wall(int b)
{
    static const uint8_t codes[16] = {
        0, WL_ELECWALL, WL_EWALL, WL_DETECTOR, WL_STREAM, WL_FAN, WL_LIQUIDWALL, WL_ABSORBWALL,
        WL_WALL, WL_AIRWALL, WL_POWDERWALL, WL_ELECWALL2, WL_EHOLE, WL_GASWALL, WL_GRAVWALL,
        WL_ENERGYWALL,
    };
    if (b >= 1 && b <= 15)
        return codes[b];
    return b;
}

int save_fix_id(int t, int first)
{
    // With first 161, id 163 becomes 167; with first 165 the ids come out unchanged.
    return t >= first ? t - first + 165 : t;
}

int save_first_fixed_id(int v)
{
    if (v < 82)
        return 161;
    if (v == 82)
        return 162;
    if (v == 83)
        return 163;
    return 165;
}
