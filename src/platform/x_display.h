#pragma once

// What happens when the connection to the X display is lost (the X server
// ends, a remote session drops). Xlib's own answer is exit(), whose exit
// handlers shut Allegro down and wait for the lock that the thread which met
// the loss may hold, so the program slept for good and only SIGKILL ended it.
//
// Once set, the loss writes one line to the log file and the standard error
// stream, prefix + "lost the X display '<name>': the program ends", and ends
// the process with exit code 1 at once, from whichever thread met it: no exit
// handler runs and no setting is saved. log_file null writes the standard
// error stream only. Both texts are copied (prefix up to 63 characters, the
// file name up to 255); a longer file name is not written to.
// Set it once Allegro's X11 driver has opened its display; a run without a
// display (the dedicated server) never meets a loss and needs none.
void platform_end_on_lost_display(const char* log_file, const char* prefix);
// Gives the loss back to Xlib's own handler, once the display is closed.
void platform_forget_lost_display();
