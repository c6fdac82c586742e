#pragma once

namespace fbz
{

// Points standard error at "error.log" in the working directory, emptied at every start.
// When the file cannot be made, standard error stays where it was.
void openErrorLog();

// Writes a line that ends the program both to the log and to the standard error the
// program was started with, so a player without a window still sees why.
void reportFatal(const char* line);

} // namespace fbz
