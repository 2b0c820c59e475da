// PNG pictures for the real-picture tests: read the fetched photos, write what the analyser made
// so that a person can look at it.
#pragma once

#include "tests/fx/subject/SubjectRig.h"

#include <string>

namespace qorfx::test {

// RGBA8, top row first; an empty picture and the reason in `error` when the file cannot be read.
Picture readPng(const std::string& path, std::string& error);
bool writePng(const std::string& path, const Picture& picture);

} // namespace qorfx::test
