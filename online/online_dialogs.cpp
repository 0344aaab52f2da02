// The sign-in dialog and the pending session check. Not built yet: each
// opens nothing and changes nothing.
#include "online/online_dialogs.h"

void online_show_login_dialog(uint32_t *frame)
{
}

void online_drop_session_check(void)
{
}
