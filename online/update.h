// What follows an installed update, and the running program's own path.
#ifndef GROVIX_ONLINE_UPDATE_H
#define GROVIX_ONLINE_UPDATE_H

// The path of the running executable as a heap text (caller frees), or NULL
// when it cannot be read.
char *update_get_executable_path(void);
// The target of the symbolic link, whatever its length, as a heap text, or
// NULL when it cannot be read or is empty.
char *update_read_link(const char *link);
// 0 for success. On this platform an installed update needs no finishing:
// nothing is written, moved or run.
int update_finish(void);
// Nothing is left to clean up on this platform.
void update_clean_up(void);

#endif
