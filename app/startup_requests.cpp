// Start-up requests. Not built yet: nothing is asked of the server.
#include "app/startup_requests.h"

void app_start_startup_requests(void)
{
}

void app_poll_startup_requests(void)
{
}

void app_handle_messages_link(void)
{
}

void app_finalise_update(void)
{
}

void app_draw_new_messages_notice(void)
{
}
