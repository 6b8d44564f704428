#pragma once

// The wait cursor for as long as the guard lives: restored on every way out
// of the scope, a failure included.  Guards nest; without a GUI (the demo
// service, a command without a window) it does nothing.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool Shown;
};
