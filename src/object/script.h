#pragma once
#include <string>

// Start and end of the object system: the sprite handler and the class
// registry, whose listing goes to "<script dir>/objects/classes.txt".
namespace SCRIPT {
void init();
void shutdown();
}  // namespace SCRIPT

// "<data dir>/scripts", set by SCRIPT::init.
extern std::string script_dir;
