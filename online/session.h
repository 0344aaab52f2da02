// The signed-in user as the whole program sees it.
#ifndef GROVIX_ONLINE_SESSION_H
#define GROVIX_ONLINE_SESSION_H

enum { session_field_size = 64 };

// Signed out: every field empty or 0. signed_in is 1 only after a successful
// sign-in or a restored session that the server still accepts.
struct session_t {
    char user_name[session_field_size];
    char user_id[session_field_size];
    char password_digest[session_field_size]; // 32 lower-case hex digits
    char session_key[session_field_size];
    int signed_in;
    int admin;
    int moderator;
    int unread_messages;
};

extern session_t session;

#endif
