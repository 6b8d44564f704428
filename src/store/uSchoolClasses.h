#pragma once

class TDObject;

// Rules of a school's classes that hold whichever page shows them.

// Fills what a class from the service or an older database may lack: an
// empty teacher code becomes the class code, and a caption of fewer than four
// characters ("1А") gets the word "класс".  True when a field changed (the
// class then needs storing).
bool CorrectClass(TDObject& classObject);
