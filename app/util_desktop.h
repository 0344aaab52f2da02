// Desktop integration: the save MIME type, a hidden desktop entry that opens
// saves and stamps with this program, and their icons, registered through
// the freedesktop tools xdg-mime, xdg-desktop-menu and xdg-icon-resource.
#ifndef GROVIX_APP_UTIL_DESKTOP_H
#define GROVIX_APP_UTIL_DESKTOP_H

#include <stddef.h>
#include <stdint.h>

// Writes the files into a new private temporary directory (under TMPDIR, or
// /tmp), runs the tools on them without a shell and removes the directory
// again. 1 when every file was written and every tool ran and exited with 0;
// 0 otherwise, each failure named on standard error. The tools all run even
// after one failed, so whatever can be registered is.
int util_install_desktop_integration(void);

// The desktop entry for the program at program_path, its Exec line quoting
// the path so that no byte of it can change the command. A heap text the
// caller frees; NULL when the path holds a control character an entry
// cannot carry, or memory ran out.
char *util_build_desktop_entry(const char *program_path);

// The file icon of side 16 or 32 as a PNG image (8-bit RGBA) in a heap
// buffer the caller frees, its length in *size; NULL for any other side.
uint8_t *util_build_save_icon(int side, size_t *size);

#endif
