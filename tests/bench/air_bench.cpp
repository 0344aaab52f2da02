// Cost of one air step, and of one air step with the ambient heat, over a
// grid with moving air, walls and fans.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "sim/air/air.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

static void air_bench_setup(void)
{
    sim_reset();
    air_init_kernel();
    airMode = 0;
    gravityMode = 0;
    // A fixed seed gives both benchmarks the same starting fields.
    srand(1);
    for (int y = 0; y < cell_rows; y++)
        for (int x = 0; x < cell_cols; x++) {
            // Pressure starts between -10 and 9.9, both speeds between -1 and 0.99, and the
            // ambient heat 0 to 399 degrees above 273.15.
            pressure_map[y][x] = (float)(rand() % 200 - 100) * 0.1f;
            velocity_x_map[y][x] = (float)(rand() % 200 - 100) * 0.01f;
            velocity_y_map[y][x] = (float)(rand() % 200 - 100) * 0.01f;
            aheat_map[y][x] = 273.15f + (float)(rand() % 400);
        }
    for (int y = 20; y < 70; y++) {
        // Column 60 stops both air and heat over rows 20 to 69; the fans stand in the same rows of
        // column 100.
        air_block_map[y][60] = heat_block_map[y][60] = 1;
        wall_map[y][100] = WL_FAN;
        fan_vx_map[y][100] = 0.5f;
    }
}

static void BM_air_step(benchmark::State &state)
{
    air_bench_setup();
    for (auto _ : state) {
        // Every round continues from the fields the last one left, so they drift away from the
        // random start.
        air_step();
        benchmark::DoNotOptimize(pressure_map[48][76]);
    }
}
BENCHMARK(BM_air_step);

static void BM_air_step_with_ambient_heat(benchmark::State &state)
{
    air_bench_setup();
    aheat_enable = 1;
    for (auto _ : state) {
        air_step();
        air_step_ambient_heat();
        benchmark::DoNotOptimize(aheat_map[48][76]);
    }
}
BENCHMARK(BM_air_step_with_ambient_heat);

BENCHMARK_MAIN();
