#pragma once

#include <string>

namespace PathText {

// Length of the well-formed UTF-8 sequence at p (left bytes remain), 0 when
// the byte there starts none.
size_t utf8SequenceLength(const unsigned char* p, size_t left);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(const std::string& bytes);

// The form of a file name stored in data.db and shown by the front end. A name
// that is valid UTF-8 is kept byte for byte. A name that is not has every byte
// outside a well-formed sequence written as the four characters "\xNN" (upper-
// case hex), so the row stays readable UTF-8 and different files stay
// different; the exact bytes are kept beside it in the rawpath column.
std::string display(const std::string& bytes);

// Makes a target given on the command line absolute (against the working
// directory), with single slashes and no trailing slash; symlinks are kept.
std::string absoluteTarget(const std::string& target);

// Joins a folder and a name with one slash.
std::string join(const std::string& dir, const std::string& name);

} // namespace PathText
