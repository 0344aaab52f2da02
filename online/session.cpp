// The session record.
#include "online/session.h"

session_t session;
