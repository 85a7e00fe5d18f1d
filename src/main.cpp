#include <allegro.h>

#include "app/main_module.h"

// Passes the arguments to vrn_main and returns its result.
int main(int argc, char** argv) { return vrn_main(argc, argv); }
END_OF_MAIN()
