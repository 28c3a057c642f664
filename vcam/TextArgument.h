#pragma once

#include <cstdint>
#include <string>

// The text arguments of the exports: zero-terminated UTF-16 from the
// caller, cleaned and turned into UTF-8 paths and names.
//
// Threads: none; plain functions.
namespace vcam {

// Null gives the empty string.
std::u16string fromCallerText(const char16_t* text);

// Trims white space at both ends, then removes one pair of matching double
// or single quotes around what is left (no second trim).
std::u16string cleanPathArgument(const char16_t* text);

// A relative path is taken against the running program's folder; the
// result is normalised. Fails (false) for an empty result or one of 1040
// characters or more.
bool resolveFullPath(const std::u16string& path, std::string* fullPath);

// Drops control characters and " * / : < > ? \ |, trims white space and
// keeps at most 64 characters.
std::u16string cleanFriendlyName(const char16_t* text);

}  // namespace vcam
