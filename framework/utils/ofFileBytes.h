// Whole files read into memory, for the modules that load them (images,
// fonts). Internal to the framework: not installed.
#pragma once

#include <string>
#include <vector>

// The whole file `name` into `bytes`; false with the system's reason in
// `why`, and for a file that does not exist what the platform adds (in a
// page, how files reach it).
bool readFileBytes(const std::string& name, std::vector<unsigned char>& bytes, std::string& why);
