// The save currently open, as the online client, the local save browser and
// the main screen know it.
#ifndef GROVIX_ONLINE_CURRENT_SAVE_H
#define GROVIX_ONLINE_CURRENT_SAVE_H

#include <stdint.h>

enum {
    current_save_file_size = 255,
    current_save_id_size = 16,
    current_save_name_size = 64,
    current_save_text_size = 256,
};

// Lives for the whole run; every text field is zero-terminated within its
// size. last_data is owned: whoever replaces it frees the old bytes.
struct current_save_t {
    char local_file_name[current_save_file_size]; // "" unless opened from or written to disk
    char id[current_save_id_size];                // online id, "" when none
    char name[current_save_name_size];
    char description[current_save_text_size];
    char tags[current_save_text_size];            // tag names separated by single blanks
    int online;    // came from the server or is being uploaded
    int is_mine;   // the signed-in user owns it
    int my_vote;   // 1 up, -1 down, 0 not voted
    int published;
    int from_file; // opened from a local file
    uint8_t *last_data; // the most recently opened or uploaded save's bytes
    int last_size;
};

extern current_save_t current_save;

// Forgets which save is open: names, id, tags, flags and the vote; the
// last data is left to its owner.
void current_save_forget(void);

#endif
