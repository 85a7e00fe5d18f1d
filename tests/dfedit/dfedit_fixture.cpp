/*
 * Shared helpers for the dfedit tests: a one-time Allegro start-up for the suite, and readers that
 * turn datafile arrays, property lists and raw chunks into standard strings and vectors so tests
 * can compare them directly.
 */
#include "dfedit_fixture.h"

#include <cstring>

#include "dfedit/dfedit.h"
#include "platform/allegro_start.h"

void DFEDIT_TEST::SetUpTestSuite()
{
  // The static local runs the start-up once per process and caches its result, so a suite set up
  // again repeats only the assertion.
  static const bool started = platform_start_allegro(true) == 0;
  ASSERT_TRUE(started);
  set_color_depth(32);
  set_color_conversion(COLORCONV_NONE);
}

PROPS props_of(const DATAFILE* object)
{
  PROPS props;
  // A null list stops the loop at once, so an object without properties gives an empty result.
  for (const DATAFILE_PROPERTY* p = object->prop; p && p->type != DAT_END; p++)
    props.emplace_back(p->type, p->dat);
  return props;
}

std::vector<std::string> names_of(const DATAFILE* datafile)
{
  std::vector<std::string> names;
  for (int i = 0; datafile[i].type != DAT_END; i++)
    names.push_back(get_datafile_property(&datafile[i], DAT_NAME));
  return names;
}

int count_entries(const DATAFILE* datafile)
{
  int n = 0;
  while (datafile[n].type != DAT_END)
    n++;
  return n;
}

void* raw_data(const std::string& bytes)
{
  void* data = dfedit_alloc(bytes.size());
  std::memcpy(data, bytes.data(), bytes.size());
  return data;
}

std::string bytes_of(const DATAFILE* object)
{
  return std::string(static_cast<const char*>(object->dat), size_t(object->size));
}

uint32_t be32(const std::string& bytes, size_t offset)
{
  if (offset + 4 > bytes.size())
    return 0xDEADBEEF;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::string type_text(int type)
{
  // Bytes go most significant first, so DAT_ID('B','I','N',' ') gives "BIN ".
  return std::string{char(type >> 24 & 0xFF), char(type >> 16 & 0xFF), char(type >> 8 & 0xFF), char(type & 0xFF)};
}
