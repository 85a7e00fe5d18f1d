#pragma once
#include <gtest/gtest.h>

#include "object_log.h"
#include "support/temp_dir.h"

// Every object test runs in a fresh folder with the program's log going to
// "system.log" there (a system control that is not started), logging on.
class OBJECT_LOG_TEST : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TEMP_DIR dir;
  OBJECT_LOG log;
};
