// Program entry. The processor check runs before any code built for the
// vector unit it checks, so this file is built without SSE or SSE2
// instructions.
#pragma GCC target("no-sse", "fpmath=387")

#include "app/cpu_report.h"
#include "app/startup.h"
#include "app/util_cpu.h"

int main(int argc, char **argv)
{
    if (util_check_vector_unit())
        return app_report_unsupported_cpu();
    return app_main(argc, argv);
}
