#include "object/script.h"

namespace SCRIPT {
void init() {}
void shutdown() {}
}  // namespace SCRIPT
