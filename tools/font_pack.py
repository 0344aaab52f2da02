#!/usr/bin/env python3
"""Packs the text-art bitmap font (render/font.txt) into the stored font table.

Art format: a line "code N width W" (N decimal or 0x hex; "code A-B width W
blank" defines a run of blank glyphs) is followed by 10 rows of exactly W
characters, one per pixel: "." coverage 0, "-" 1, "+" 2, "#" 3. A line
"placeholder width 6" starts the picture shown for codes 231..255. Lines
starting with ";", empty lines and a ";" comment after a header are ignored.

Stored form: 256 signed 16-bit offsets into a byte array; each glyph is its
width byte followed by 10 * W two-bit levels, four per byte, lowest bits
first, running across rows without padding.

Any glyph missing, defined twice, of the wrong width or row count, or with a
pixel character outside the four levels stops the build.
"""
import os
import sys

ROWS = 10
LEVELS = {".": 0, "-": 1, "+": 2, "#": 3}


def binding_widths():
    w = {}
    for c in range(0, 33):
        w[c] = 5
    printable = {
        "!": 3, '"': 5, "#": 6, "$": 6, "%": 7, "&": 6, "'": 3, "(": 4, ")": 4, "*": 6,
        "+": 6, ",": 4, "-": 5, ".": 3, "/": 6, "0": 6, "1": 5, ":": 3, ";": 4, "<": 6,
        "=": 6, ">": 6, "?": 6, "@": 8, "I": 4, "J": 6, "K": 7, "L": 6, "M": 8, "N": 7,
        "O": 7, "U": 7, "V": 6, "W": 8, "X": 7, "Y": 6, "Z": 7, "[": 4, "\\": 5, "]": 4,
        "^": 4, "_": 6, "`": 3, "f": 4, "g": 5, "h": 5, "i": 4, "j": 4, "k": 5, "l": 4,
        "m": 6, "r": 4, "s": 5, "t": 4, "u": 5, "v": 5, "w": 6, "{": 4, "|": 2, "}": 4,
        "~": 6,
    }
    for ch in "23456789":
        printable[ch] = 6
    for ch in "ABCDEFGH":
        printable[ch] = 6
    for ch in "PQRST":
        printable[ch] = 6
    for ch in "abcde":
        printable[ch] = 5
    for ch in "nopq":
        printable[ch] = 5
    for ch in "xyz":
        printable[ch] = 5
    for ch, width in printable.items():
        w[ord(ch)] = width
    w[127] = 4
    runs = [
        (0x80, 0x80, 8), (0x81, 0x82, 12), (0x83, 0x83, 10), (0x84, 0x84, 12),
        (0x85, 0x8B, 10), (0x8C, 0x8C, 12), (0x8D, 0x8D, 6), (0x8E, 0x91, 10),
        (0x92, 0x92, 8), (0x93, 0x94, 11), (0x95, 0x96, 12), (0x97, 0xA1, 9),
        (0xA2, 0xA2, 10), (0xA3, 0xA4, 11), (0xA5, 0xA5, 8), (0xA6, 0xA9, 10),
        (0xAA, 0xAA, 9), (0xAB, 0xAB, 4), (0xAC, 0xAD, 3), (0xAE, 0xB8, 5),
        (0xB9, 0xB9, 4), (0xBA, 0xBB, 3), (0xBC, 0xBC, 5), (0xBD, 0xBE, 6),
        (0xBF, 0xCE, 10), (0xCF, 0xCF, 9), (0xD0, 0xD7, 10), (0xD8, 0xD8, 5),
        (0xD9, 0xD9, 8), (0xDA, 0xDA, 9), (0xDB, 0xDF, 10), (0xE0, 0xE0, 11),
        (0xE1, 0xE4, 10), (0xE5, 0xE5, 12), (0xE6, 0xE6, 10),
    ]
    for lo, hi, width in runs:
        for c in range(lo, hi + 1):
            w[c] = width
    assert sorted(w) == list(range(231)), "width table must cover codes 0..230"
    return w


def fail(path, line, message):
    sys.stderr.write("%s:%d: %s\n" % (path, line, message))
    sys.exit(1)


def parse(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    glyphs = {}  # code or "placeholder" -> (width, levels, line)
    i = 0
    while i < len(lines):
        text = lines[i].strip()
        lineno = i + 1
        i += 1
        if not text or text.startswith(";"):
            continue
        words = text.split(";")[0].split()
        if words[0] == "placeholder" and len(words) == 3 and words[1] == "width":
            keys = ["placeholder"]
            blank = False
            width_word = words[2]
        elif words[0] == "code" and len(words) in (4, 5) and words[2] == "width":
            blank = len(words) == 5
            if blank and words[4] != "blank":
                fail(path, lineno, "expected 'blank' after the width")
            first, _, last = words[1].partition("-")
            try:
                lo = int(first, 0)
                hi = int(last, 0) if last else lo
            except ValueError:
                fail(path, lineno, "bad glyph code '%s'" % words[1])
            if not 0 <= lo <= hi <= 230:
                fail(path, lineno, "glyph codes must lie in 0..230")
            if hi != lo and not blank:
                fail(path, lineno, "only blank glyphs may be given as a range")
            keys = list(range(lo, hi + 1))
            width_word = words[3]
        else:
            fail(path, lineno, "expected 'code N width W' or 'placeholder width W'")
        try:
            width = int(width_word, 0)
        except ValueError:
            fail(path, lineno, "bad width '%s'" % width_word)
        if not 1 <= width <= 255:
            fail(path, lineno, "width %d out of range" % width)
        if blank:
            levels = [0] * (width * ROWS)
        else:
            levels = []
            for r in range(ROWS):
                if i >= len(lines):
                    fail(path, lineno, "glyph has %d rows, expected %d" % (r, ROWS))
                row = lines[i].strip()
                if not row or row.startswith("code") or row.startswith("placeholder"):
                    fail(path, i + 1, "glyph has %d rows, expected %d" % (r, ROWS))
                if len(row) != width:
                    fail(path, i + 1, "row is %d pixels wide, the glyph is %d" % (len(row), width))
                for ch in row:
                    if ch not in LEVELS:
                        fail(path, i + 1, "pixel '%s' is not one of . - + #" % ch)
                    levels.append(LEVELS[ch])
                i += 1
            if i < len(lines):
                nxt = lines[i].strip()
                if nxt and not nxt.startswith(";") and not nxt.startswith("code") \
                        and not nxt.startswith("placeholder"):
                    fail(path, i + 1, "glyph has more than %d rows" % ROWS)
        for key in keys:
            if key in glyphs:
                fail(path, lineno, "glyph %s defined twice" % key)
            glyphs[key] = (width, levels, lineno)
    return glyphs


def pack(width, levels):
    out = [width]
    for k in range(0, len(levels), 4):
        byte = 0
        for j, level in enumerate(levels[k:k + 4]):
            byte |= level << (2 * j)
        out.append(byte)
    return out


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: font_pack.py font.txt out.cpp\n")
        return 2
    src, dst = sys.argv[1], sys.argv[2]
    glyphs = parse(src)
    widths = binding_widths()
    for code in range(231):
        if code not in glyphs:
            fail(src, 0, "glyph %d (0x%02X) is missing" % (code, code))
        width, _, line = glyphs[code]
        if width != widths[code]:
            fail(src, line, "glyph %d (0x%02X) is %d wide, it must be %d" %
                 (code, code, width, widths[code]))
    if "placeholder" not in glyphs:
        fail(src, 0, "the placeholder glyph is missing")
    if glyphs["placeholder"][0] != 6:
        fail(src, glyphs["placeholder"][2], "the placeholder must be 6 wide")

    data = []
    offsets = []
    for code in range(231):
        offsets.append(len(data))
        data.extend(pack(*glyphs[code][:2]))
    placeholder = len(data)
    data.extend(pack(*glyphs["placeholder"][:2]))
    offsets.extend([placeholder] * (256 - 231))
    if len(data) > 32767:
        fail(src, 0, "glyph data of %d bytes does not fit 16-bit offsets" % len(data))

    body = ["// Generated by tools/font_pack.py from render/font.txt; do not edit.",
            '#include "render/font_data.h"', "",
            "const int16_t font_offsets[256] = {"]
    for k in range(0, 256, 12):
        body.append("    " + " ".join("%d," % o for o in offsets[k:k + 12]))
    body.append("};")
    body.append("")
    body.append("const uint8_t font_glyphs[%d] = {" % len(data))
    for k in range(0, len(data), 16):
        body.append("    " + " ".join("0x%02X," % b for b in data[k:k + 16]))
    body.append("};")
    body.append("")
    body.append("const int font_glyphs_size = %d;" % len(data))
    text = "\n".join(body) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    with open(dst, "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
