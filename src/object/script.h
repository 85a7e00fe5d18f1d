#pragma once

// Start and end of the object system: the sprite handler and the class
// registry.
namespace SCRIPT {
void init();
void shutdown();
}  // namespace SCRIPT
