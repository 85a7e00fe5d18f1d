#pragma once
#include "base/system.h"

// The editor's widgets are made with new (std::nothrow); one that can't be
// made ends the program, naming its owner, as the toolkit's own widgets do.
template <class T>
T* editor_made(T* widget, const char* owner)
{
  if (!widget)
    fatal_error("%s: unable to create its widgets", owner);
  return widget;
}
