#pragma once

#include <string>

// Path rules shared by the library bindings: how a configured library path is
// cleaned, made absolute and compared.
namespace media {

// Removes white space from both ends, then one pair of matching double or
// single quotes around the rest (when at least two characters), then white
// space again.
std::string trimAndUnquotePath(const std::string& path);

// Trims and unquotes `path`; a relative path is taken relative to the folder
// of the running executable (never the working directory). The result is
// absolute and lexically normalised. False (output empty) when nothing is
// left or the executable's folder cannot be read.
bool resolveProgramRelativePath(const std::string& path, std::string& absolute);

// Form for comparisons only: lexically normalised absolute path without a
// trailing separator. Case is kept: file names differ by case here.
std::string canonicalComparePath(const std::string& path);

bool isSamePath(const std::string& a, const std::string& b);

}  // namespace media
