// Program start-up, the two command-line passes, and shutdown.
//
// main (app/main.cpp) checks the processor first, then runs app_main: the
// buffers and tables in a fixed order, the command line before and after
// the preferences, the window, the start-up requests and script, the tabs
// of an earlier run, then the benchmark or the frame loop, and shutdown.
#ifndef GROVIX_APP_STARTUP_H
#define GROVIX_APP_STARTUP_H

#include "sim/sim_state.h"

struct SDL_AudioSpec;

enum { proxy_text_size = 256, save_id_digits = 30 };

extern particle parts_undo[max_parts];  // the undo copy of parts
extern SDL_AudioSpec audio_spec;        // requested by the "sound" option
extern char proxy_text[proxy_text_size]; // host[:port] of an HTTP proxy, "" none
extern char *pending_open_data;         // the "open" file, consumed by the first frame
extern int pending_open_size;
extern int pending_save_id;             // online save to open after the session check, 0 none
extern int benchmark_mode;
extern const char *benchmark_file;      // NULL: the general benchmark
extern int scripts_enabled;             // allows the legacy console's "file" command
extern int sound_enabled;               // the audio device is open

// The requested audio format: 22050 Hz, signed 16-bit stereo, 512 samples.
void app_fill_audio_spec(void);
// Pass 1: "ddir", "open" and the stop at "gvsave". Sets the last argument
// pass 2 may look at.
void app_read_args_first_pass(int argc, char **argv);
// Pass 2: every other option; 1 when it accepted an online save address.
int app_read_args_second_pass(int argc, char **argv);
// The id of a "gvsave:<digits>[#...]" address, 0 when it gives none.
int app_parse_save_address(const char *address);
// Loads tab 1 of an earlier run and counts the tabs 2..9 that follow it.
void app_restore_tabs(void);
// Deletes the tab files 1..9 and the "tabs" directory.
void app_remove_tab_files(void);

// The program after the processor check; the exit status.
int app_main(int argc, char **argv);

#endif
