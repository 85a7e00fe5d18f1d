#pragma once

// Shows a fatal error's text to the user. An unattended run must never block on
// a message box: with `headless` set (the dedicated server) or VRN2_NO_MSGBOX=1
// in the environment the text goes to the standard error stream instead.
void platform_show_fatal(const char* text, bool headless);

// True when VRN2_NO_MSGBOX=1 is set.
bool platform_no_message_box();
