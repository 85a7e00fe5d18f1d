/*
 * Finds the test data set built once per run and copies it into a test's own directory.
 */
#include "support/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

std::string test_data_dir()
{
  const char* build = std::getenv("VRN2_BUILD_DIR");
  // An unset or empty VRN2_BUILD_DIR falls back to "./testdata".
  return std::string(build && *build ? build : ".") + "/testdata";
}

void copy_test_data(const std::string& dest)
{
  namespace fs = std::filesystem;
  const std::string source = test_data_dir();
  if (!fs::is_directory(source)) {
    ADD_FAILURE() << "no test data in " << source << ": the test needs FIXTURES vrn2_data";
    return;
  }
  std::error_code ec;
  // overwrite_existing lets the copy replace files already in dest.
  fs::copy(source, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec)
    ADD_FAILURE() << "can't copy the test data to " << dest << ": " << ec.message();
}
