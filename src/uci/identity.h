// What the program says about itself: its name, version and author, the
// start-up banner, and the command-line help.
#pragma once

#include <string>

constexpr const char* ENGINE_NAME = "Korvane";
constexpr const char* ENGINE_VERSION = KORVANE_VERSION;  // from the build: one place for every use
constexpr const char* ENGINE_AUTHOR = "Ombrivel";

// "Korvane 1.7": the id name and what --version prints.
std::string versionLine();
// "Korvane 1.7 by Ombrivel".
std::string bannerLine();
// What --help prints: what the program is and how to use it; program is the
// name it was started by.
std::string helpText(const std::string& program);
