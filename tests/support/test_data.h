#pragma once
#include <string>

// The data set that the builder makes once per test run (the CTest fixture
// vrn2_data): tests that need data pass FIXTURES vrn2_data to vrn2_test.

// Where the shared set is: $VRN2_BUILD_DIR/testdata.
std::string test_data_dir();

// Copies the whole set into dest (usually the test's TEMP_DIR), so a test
// may change its data without touching the shared set. Fails the test when
// the set is missing or can't be copied.
void copy_test_data(const std::string& dest);
