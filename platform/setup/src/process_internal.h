// What the program starters of this layer share.
#pragma once

#include <string>
#include <vector>

namespace setup {

// A command line's words: blanks part them, double quotes keep blanks inside a word.
std::vector<std::string> SplitParameters(const std::string& text);

}  // namespace setup
