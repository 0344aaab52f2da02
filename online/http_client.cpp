// The HTTP client. Not built yet: there is no network.
#include "online/http_client.h"

void http_init(const char *proxy)
{
}

void http_shutdown(void)
{
}
