#pragma once

#include <string>

// The engine's progress on standard output: one line a step, the whole percentage directly
// followed by "%" ("42%"), growing from 0 to 100. The front end reads the output in chunks.
namespace ProgressLine {

// "<percent>%\n"
std::string write(int percent);

// The percentage in a chunk of output, read as the front end always has: the text before the
// first "%" (the whole chunk when it holds none), of that the last piece between single blanks;
// an empty piece keeps previous, a piece that is no decimal number (blanks around it allowed)
// gives 0. So the first percentage of a chunk counts.
int parse(const std::string& chunk, int previous);

} // namespace ProgressLine
