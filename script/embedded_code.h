// Script text carried in the simulation, run once after confirmation.
#ifndef GROVIX_SCRIPT_EMBEDDED_CODE_H
#define GROVIX_SCRIPT_EMBEDDED_CODE_H

// Once per frame, after the step functions: runs carried code not yet run.
void script_run_embedded_code(void);

// Reads "luacode.txt" into the simulation (the LUA option item).
void script_embed_code_file(void);

#endif
