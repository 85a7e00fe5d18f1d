#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

// Allegro without a display, 32-bit colour and no conversion on load, so a
// loaded bitmap holds exactly what the file stored; each test in a fresh
// temporary directory.
class DFEDIT_TEST : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  TEMP_DIR temp;
};

using PROPS = std::vector<std::pair<int, std::string>>;

// An object's properties in list order.
PROPS props_of(const DATAFILE* object);
// The "NAME" of each object before the end marker.
std::vector<std::string> names_of(const DATAFILE* datafile);
int count_entries(const DATAFILE* datafile);
// A copy of the bytes in the library's allocator, for dfedit_insert_object.
void* raw_data(const std::string& bytes);
std::string bytes_of(const DATAFILE* object);
// Big-endian 32-bit value at offset.
uint32_t be32(const std::string& bytes, size_t offset);
std::string type_text(int type);

constexpr int TYPE_BIN = DAT_ID('B', 'I', 'N', ' ');
constexpr int TYPE_XSIZ = DAT_ID('X', 'S', 'I', 'Z');
constexpr int TYPE_YSIZ = DAT_ID('Y', 'S', 'I', 'Z');
constexpr int TYPE_FLAG = DAT_ID('F', 'L', 'A', 'G');
constexpr int TYPE_ORIG = DAT_ID('O', 'R', 'I', 'G');
constexpr int TYPE_PACK = DAT_ID('P', 'A', 'C', 'K');
constexpr int TYPE_INFO = DAT_ID('i', 'n', 'f', 'o');
