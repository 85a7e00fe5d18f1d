#pragma once

// Everything the graphics control draws each frame after the current loop's own
// drawing: registered drawers in list order, the console last.
class DRAWER {
 public:
  virtual ~DRAWER() = default;
  virtual void draw() = 0;
};
