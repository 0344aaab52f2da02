// Start-up in its fixed order, the command line, and shutdown.
//
// The processor check, which the start-up order puts after the window, runs
// first of all in main instead: everything here is built for the vector unit
// being checked.
#include "app/startup.h"

#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL.h>

#include "app/benchmark.h"
#include "app/frame_loop.h"
#include "app/prefs.h"
#include "app/sound.h"
#include "app/startup_requests.h"
#include "base/util.h"
#include "render/font.h"
#include "app/app_state.h"
#include "elements/element_functions.h"
#include "elements/tron.h"
#include "online/http_client.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/hud/hud.h"
#include "render/hud/play_stats.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "online/session.h"
#include "save/save_decoder.h"
#include "save/save_host.h"
#include "save/stamp_library.h"
#include "script/script_host.h"
#include "sim/air/air.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "ui/bottom_bar.h"
#include "ui/deco_editor.h"
#include "ui/element_menu.h"
#include "ui/frame_limiter.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"

particle parts_undo[max_parts];
SDL_AudioSpec audio_spec;
char proxy_text[proxy_text_size];
char *pending_open_data;
int pending_open_size;
int pending_save_id;
int benchmark_mode;
const char *benchmark_file;
int scripts_enabled;
int sound_enabled;

// Last argument index pass 2 looks at (a "gvsave" of pass 1 lowers it).
static int args_last;

void app_read_args_first_pass(int argc, char **argv)
{
    args_last = argc - 1;
    for (int i = 1; i < argc; i++) {
        int has_next = i + 1 < argc;
        if (strcmp(argv[i], "ddir") == 0) {
            if (has_next && chdir(argv[i + 1]) != 0)
                perror(argv[i + 1]);
            if (has_next)
                i++;
        } else if (strcmp(argv[i], "gvsave") == 0) {
            if (!has_next)
                continue;
            if (i + 2 < args_last)
                args_last = i + 2;
            return;
        } else if (strcmp(argv[i], "open") == 0) {
            if (!has_next)
                return;
            free(pending_open_data);
            pending_open_size = 0;
            pending_open_data = util_read_file(argv[i + 1], &pending_open_size);
            if (!pending_open_data)
                pending_open_size = 0;
            i++;
        }
    }
}

int app_parse_save_address(const char *address)
{
    puts("Got gvsave");
    if (strlen(address) <= 7 || strncmp(address, "gvsave:", 7) != 0)
        return 0;
    puts("gvsave:// protocol");
    char digits[save_id_digits + 1];
    int n = 0;
    const char *s = address + 7;
    for (; *s >= '0' && *s <= '9'; s++) {
        if (n == save_id_digits)
            return 0; // a 31st digit
        digits[n++] = *s;
    }
    digits[n] = 0;
    if (*s && *s != '#') {
        puts("gvsave: invalid save ID");
        return 0;
    }
    // Ids are ints: a longer number is refused rather than overflowing.
    long long id = 0;
    for (int k = 0; k < n; k++) {
        id = id * 10 + (digits[k] - '0');
        if (id > INT_MAX) {
            puts("gvsave: invalid save ID");
            return 0;
        }
    }
    if (id <= 0)
        return 0;
    puts("Got gvsave:id");
    return (int)id;
}

static void open_audio(void)
{
    if (SDL_OpenAudio(&audio_spec, NULL) < 0) {
        fprintf(stderr, "Unable to open audio: %s\n", SDL_GetError());
        return;
    }
    sound_enabled = 1;
    SDL_PauseAudio(0);
}

int app_read_args_second_pass(int argc, char **argv)
{
    int last = args_last < argc - 1 ? args_last : argc - 1;
    for (int i = 1; i <= last; i++) {
        const char *arg = argv[i];
        int has_next = i + 1 <= last;
        if (strncmp(arg, "scale:", 6) == 0) {
            window_scale = arg[6] == '2' ? 2 : 1;
        } else if (strncmp(arg, "proxy:", 6) == 0) {
            memset(proxy_text, 0, sizeof(proxy_text));
            strncpy(proxy_text, arg + 6, proxy_text_size - 1);
        } else if (strncmp(arg, "nohud", 5) == 0) {
            hud_enable = 0;
        } else if (strncmp(arg, "kiosk", 5) == 0) {
            kiosk_enable = 1;
            hud_enable = 0;
        } else if (strncmp(arg, "sound", 5) == 0) {
            open_audio();
        } else if (strcmp(arg, "scripts") == 0) {
            scripts_enabled = 1;
        } else if ((strcmp(arg, "open") == 0 || strcmp(arg, "ddir") == 0) && has_next) {
            i++;
        } else if (strcmp(arg, "gvsave") == 0 && has_next) {
            int id = app_parse_save_address(argv[i + 1]);
            if (id > 0) {
                pending_save_id = id;
                return 1;
            }
            return 0;
        } else if (strcmp(arg, "benchmark") == 0) {
            benchmark_mode = 1;
            if (!has_next)
                return 0;
            benchmark_file = argv[++i];
        }
    }
    return 0;
}

void app_fill_audio_spec(void)
{
    memset(&audio_spec, 0, sizeof(audio_spec));
    audio_spec.freq = 22050;
    audio_spec.format = AUDIO_S16LSB;
    audio_spec.channels = 2;
    audio_spec.samples = 512;
    audio_spec.callback = sound_mix_output;
    audio_spec.userdata = NULL;
}

static void tab_path(char *out, size_t size, int n)
{
    snprintf(out, size, "tabs%s%d.stm", "/", n);
}

void app_restore_tabs(void)
{
    char path[32];
    int size = 0;
    tab_path(path, sizeof(path), 1);
    char *data = util_read_file(path, &size);
    if (!data)
        return;
    save_load((const uint8_t *)data, size, load_restore, 0, 0, wall_map, velocity_x_map,
              velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map);
    free(data);
    for (int n = 2; n <= 9; n++) {
        tab_path(path, sizeof(path), n);
        data = util_read_file(path, &size);
        if (!data)
            break;
        free(data);
        tab_count++;
    }
}

void app_remove_tab_files(void)
{
    char path[32];
    for (int n = 1; n <= 9; n++) {
        tab_path(path, sizeof(path), n);
        remove(path);
    }
    rmdir("tabs");
}

static void app_on_quit_signal(int signal_number)
{
    ui_quit_signal = signal_number;
}

// SIGINT and SIGTERM end the program from any screen or dialog, as a quit
// that is not asked about (during start-up, at the first poll). The window
// system's own handler would post a window-close event instead, which a
// dialog takes as its cancel, and it posts it from inside the handler.
static void app_catch_quit_signals(void)
{
    struct sigaction quit;
    memset(&quit, 0, sizeof(quit));
    quit.sa_handler = app_on_quit_signal;
    sigemptyset(&quit.sa_mask);
    quit.sa_flags = SA_RESTART;
    sigaction(SIGINT, &quit, NULL);
    sigaction(SIGTERM, &quit, NULL);
}

static int app_shutdown(void)
{
    SDL_CloseAudio();
    http_shutdown();
    grav_cleanup();
    script_shutdown();
    prefs_write(0);
    app_remove_tab_files();
    return 0;
}

// The save codec reaches the dialogs, the session and the font through hooks,
// so that it also runs headless.
static void app_save_error(const char *message)
{
    ui_show_error_dialog(video_buffer, 0, message);
}

static void app_save_info(const char *title, const char *message)
{
    ui_show_info_dialog(video_buffer, title, message);
}

static const char *app_save_user_name(void)
{
    return session.user_name;
}

static void app_connect_save_hooks(void)
{
    save_show_error = app_save_error;
    save_show_info = app_save_info;
    save_user_name = app_save_user_name;
    save_fit_sign_text = util_fit_text_to_width;
}

int app_main(int argc, char **argv)
{
    // Before the window system starts: it keeps a handler it finds in place.
    app_catch_quit_signals();
    frame_limiter.fps_cap = 60;
    gfx_clear_frame_buffers();
    // Behaviours join the element table before the copy that scripts restore.
    elem_install_functions();
    app_copy_tables();
    app_connect_save_hooks();
    hud_reset_layouts();
    memcpy(hud_layout, hud_modnormal, sizeof(hud_layout));
    grav_alloc_maps();
    life_step_interval = 1;
    app_fill_audio_spec();
    menu_count_items();
    memset(parts, 0, sizeof(parts));
    memset(part_types, 0, sizeof(part_types));
    memset(part_temps, 0, sizeof(part_temps));
    memset(parts_undo, 0, sizeof(parts_undo));
    sim_build_move_table();
    script_init();
    color_mode = 0;
    render_init_mode_lists();
    tron_init_colours();
    ui_init_deco_textboxes();

    app_read_args_first_pass(argc, argv);
    prefs_read();
    times_played++;
    hud_select_layout();
    sim_reset();
    intro_timer = app_read_args_second_pass(argc, argv) ? 0 : 2047;
    // A benchmark runs unwatched: a save's warning must not wait for a click.
    if (benchmark_mode)
        ui_dialogs_unattended = 1;
    ui_confirm_hook = ui_show_confirm_dialog;

    air_init_kernel();
    stamp_list_load();
    if (!gfx_open_window()) {
        window_scale = 1;
        kiosk_enable = 0;
        if (!gfx_open_window())
            exit(1);
    }
    prefs_write(0);
    http_init(proxy_text[0] ? proxy_text : NULL);
    render_init_fire_alpha(1.0f);
    render_alloc_graphics_cache();
    render_init_fire_gradients();
    // The processor check of this point ran at the start of main.
    app_start_startup_requests();
    // A figure the start-up script creates is present before any frame
    // could set its element from the right tool.
    app_update_player_elements();
    script_run_string("dofile(\"autorun.lua\")");
    app_restore_tabs();
    if (benchmark_mode) {
        int signal_number = bench_run();
        exit(signal_number ? 128 + signal_number : 0);
    }
    app_run_frame_loop();
    return app_shutdown();
}
