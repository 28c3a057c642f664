#pragma once

#include <string>

#include <QString>

// Wiping a secret (the stream key) from memory before it is released: every
// character is overwritten with zero through a write the compiler may not
// drop, then the string is emptied. A QString shared with other copies is
// detached first, so only this copy's characters are overwritten; the
// holders of a secret therefore wipe each copy they made. Any thread.
namespace preview {

void secureWipe(QString& text);
void secureWipe(std::string& text);

}  // namespace preview
