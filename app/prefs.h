// The preferences file.
#ifndef GROVIX_APP_PREFS_H
#define GROVIX_APP_PREFS_H

// Loads the preferences and applies every key.
void prefs_read(void);
// Writes the preferences; update is stored as the pending-update flag.
void prefs_write(int update);

#endif
