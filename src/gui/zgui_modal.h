#pragma once
#include <cstdint>
#include <functional>

class ZEPHGUI;

// Runs a dialog until it is done: pushes the frame as the modal top, then in
// fixed steps runs a system update and the GUI control's update per elapsed
// tick and draws and flips a frame per pass, until the frame holds a result
// (a REPORT button's id), `done` (asked at the start of every pass, may be
// empty) returns true, or the quit flag is set. A pass that found no tick
// due sleeps 1 ms. Pops the frame (and deletes whatever was left open above
// it, such as a popup menu) and returns its result, -1 when it has none.
//
// The frame is the caller's: built before, not yet on the stack, deleted
// after. Input reaches only the frame's tree meanwhile; the top dialog is
// still updated and everything registered still drawn. It may be called from
// inside event handling (a menu action, a button's callback), and needs an
// active control.
int32_t zgui_modal_loop(ZEPHGUI* frame, const std::function<bool()>& done = nullptr);
