// Whether an output's name says PNG, for the commands that write PNG data under a name given.
#pragma once

#include <string_view>

// Whether the name ends in ".png", in any case, after at least one other character.
bool names_png(std::string_view name);
