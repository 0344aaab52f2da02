// Signing in and out of the session. The dialog itself is declared in
// online/online_dialogs.h.
#ifndef GROVIX_ONLINE_LOGIN_DIALOG_H
#define GROVIX_ONLINE_LOGIN_DIALOG_H

// How a sign-in reply reads.
enum online_login_result {
    online_login_ok = 0,         // signed in
    online_login_incomplete = 1, // an "OK " line without id or key: signed out, no message
    online_login_no_reply = 2,   // status 200 without a body: "Unspecified Error"
    online_login_refused = 3,    // status 200 with another text, or an id or key holding
                                 // anything but visible ASCII: shown as it is
    online_login_failed = 4,     // another status: its code and reason text
};

// Reads the reply of "/Login.api" into the session, whose user name and
// password digest are already set. Anything but online_login_ok leaves the
// session signed out. Values longer than their fields are cut to 63 bytes.
int online_read_login_reply(int status, const char *reply);
// Clears every session field and the open save's is-mine flag; writes no file.
void online_sign_out(void);

#endif
