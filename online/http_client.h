// The HTTP client.
#ifndef GROVIX_ONLINE_HTTP_CLIENT_H
#define GROVIX_ONLINE_HTTP_CLIENT_H

// Starts the client, through the proxy host[:port] when one is given.
void http_init(const char *proxy);
// Stops it; requests started afterwards fail at once.
void http_shutdown(void);

#endif
