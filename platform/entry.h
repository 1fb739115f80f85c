// The console programs' entry: the platform's main() turns the command line
// into wide strings (the program name first) and calls this.
#pragma once

#include <string>
#include <vector>

int ConsoleMain(const std::vector<std::wstring>& args);
