#pragma once

#include <string>

// Script blocks kept in the encoded form the Windows script engines read
// themselves ("VBScript.Encode", "JScript.Encode"): "#@~^" and the body's
// length, the body, its checksum and "^#~@". Each character below 128 is
// substituted by one of three tables, chosen by its position; line breaks,
// '<', '>' and '@' are written as "@" escapes.
namespace Analysis::ScriptEncoding {

// The text with every complete encoded block replaced by the code it holds.
// Text without one comes back unchanged. Linear in the size of the text.
std::string decoded(const std::string& text);

// One encoded block of the given code, header and trailer included; doubleByte: the page's
// code page writes characters above 127 in two bytes (GBK, Big5, Shift-JIS).
std::string encoded(const std::string& code, bool doubleByte = false);

} // namespace Analysis::ScriptEncoding
