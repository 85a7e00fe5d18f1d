#pragma once
#include <cstdint>

// A blocking message box, centred on the screen: up to three lines (null
// lines are left out, the others keep their places 18 pixels apart) and one
// or two buttons. Enter chooses button1, Escape button2. Returns 1 for
// button1, 0 for button2, -1 when the quit flag ended it. button1 must not be
// null; button2 null gives one button. Safe to call from inside event
// handling; needs an active control.
int32_t ZEPHGUI_ALERT(const char* line1, const char* line2, const char* line3, const char* button1,
                      const char* button2);

class ZEPHGUI_FRAME;

// The same message box, built but not run: for a loop that goes on drawing
// its own screen under the box (push it as the modal top; its result is 1 or
// 0 as above once a button was chosen). The caller pops and deletes it.
ZEPHGUI_FRAME* zgui_alert_frame(const char* line1, const char* line2, const char* line3, const char* button1,
                                const char* button2);
