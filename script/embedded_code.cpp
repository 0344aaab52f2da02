// Script text carried in the simulation. Nothing is carried yet: the frame
// loop's check finds no code to run.
#include "script/embedded_code.h"

void script_run_embedded_code(void)
{
}

void script_embed_code_file(void)
{
}
