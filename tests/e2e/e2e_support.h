#pragma once
#include <string>
#include <vector>

// Runs the program in the current directory, bounded by a timeout; the
// error stream goes to "stderr.txt". headless drops DISPLAY; a windowed run
// is not checked for leaks. The result is
// the exit code, or -1 when the program did not end by itself.
int run_program(const std::vector<std::string>& args, bool headless);

std::string golden_config();

// True when every needle appears in text, each after the one before.
bool in_order(const std::string& text, const std::vector<std::string>& needles, std::string* missing);
