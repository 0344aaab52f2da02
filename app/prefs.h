// The preferences file "grovix.pref" (JSON) and the legacy "grovix.def".
//
// prefs_read runs once at start-up before the window opens; prefs_write
// rewrites the whole file after the window opens, after sign-in, option and
// preset changes, and at exit. The file holds the session key, so it is
// created readable by its owner only and replaced through a rename.
// Values read are range-checked: one out of range keeps the setting's value.
#ifndef GROVIX_APP_PREFS_H
#define GROVIX_APP_PREFS_H

#include <stdint.h>
#include <stdio.h>

extern const char prefs_file[];        // "grovix.pref"
extern const char legacy_prefs_file[]; // "grovix.def"

// unlock_flags bits.
enum {
    unlock_tallow = 0x1,    // the hidden menu section is reachable
    unlock_show_votes = 0x8,
    unlock_expl = 0x10,     // EXPL is listed and may be created
};

// Settings kept only in the preferences (process-wide, main thread).
extern int unlock_flags;    // show_votes set at start
extern int show_ids;        // the save view shows save ids, 1 at start
extern int decobox_hidden;  // the decoration editor's picker is hidden
extern int update_check;    // carried from file to file, 192 at start
// What the file said about the program that wrote it.
extern uint8_t prefs_last_major, prefs_last_minor, prefs_last_build;
extern uint8_t update_installed; // the previous run installed an update

// Loads the preferences (or, when the JSON file is missing or does not
// parse, the legacy file) and applies every key present.
void prefs_read(void);
// Writes the preferences; update is stored as "version"."update".
void prefs_write(int update);
// A u16 length, then that many bytes into dest (max + 1 bytes) with a NUL:
// 0. A longer length or a short read leaves dest empty: 1.
int prefs_read_legacy_string(FILE *file, char *dest, int max);

#endif
