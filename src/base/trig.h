#pragma once
#include <cstdint>

// Angles in whole degrees and plane vectors.

// Sine and cosine by whole degree, 0 to 359; filled once by init_trig_tables
// at start-up, before anything reads them.
extern float sine_table[360];
extern float cosine_table[360];
void init_trig_tables();
// Any whole number of degrees, wrapped into 0..359 in constant time (angles
// come from files and peers).
float sin_deg(int32_t degrees);
float cos_deg(int32_t degrees);
float vec_length(float x, float y);
