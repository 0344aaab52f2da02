// Start-up requests, pending loads and update finalisation.
#ifndef GROVIX_APP_STARTUP_REQUESTS_H
#define GROVIX_APP_STARTUP_REQUESTS_H

// Sends the version check and, when signed in, the session check.
void app_start_startup_requests(void);
// Polls both requests and loads the "open" file and the pending online save.
void app_poll_startup_requests(void);
// A click on the new-messages notice.
void app_handle_messages_link(void);
// Finishes an update installed by the previous run.
void app_finalise_update(void);
// The new-messages notice.
void app_draw_new_messages_notice(void);

#endif
