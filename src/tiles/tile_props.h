#pragma once
#include <cstdint>

struct DATAFILE;

// Numbers from datafile properties (decimal texts, C locale). A missing or
// unreadable property is 0; values beyond 32 bits are clamped, so no text in
// a file can overflow what reads it.
int32_t prop_int(DATAFILE* object, uint32_t type);
double prop_double(DATAFILE* object, uint32_t type);
// The text; "" when missing.
const char* prop_text(DATAFILE* object, uint32_t type);
// Sets the property to a decimal number.
void prop_set_int(DATAFILE* object, uint32_t type, int64_t value);

// The objects of a datafile in order, leaving out the grabber's info object
// (wherever it is), as the engine counts them: n-th object or null.
DATAFILE* datafile_object(DATAFILE* dat, int32_t n);
