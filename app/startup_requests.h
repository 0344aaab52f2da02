// Start-up requests, pending loads and update finalisation.
//
// The version and session checks are sent at start-up without waiting; the
// frame loop polls each every sixteenth frame while it exists. The online
// save named on the command line waits for the session check, so that its
// view sees the final signed-in state; the "open" file loads in the first
// frame, before the session check is looked at.
#ifndef GROVIX_APP_STARTUP_REQUESTS_H
#define GROVIX_APP_STARTUP_REQUESTS_H

struct http_request;

// NULL once answered; the session check also once a sign-in through the bar
// dropped it.
extern http_request *version_request;
extern http_request *session_request;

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
