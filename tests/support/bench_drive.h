#pragma once

// Drives the race's player cars through their touch controls, for the benchmarks: the gas held (along
// the road up to `cruise_kmh`, which the harness's steering rule holds through the bends), the brake
// after the finish, so that the race is reported once the cars stand.
void bench_drive_cars(bool along_road, float cruise_kmh);
