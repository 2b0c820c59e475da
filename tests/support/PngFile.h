// PNG files for the tests: the fetched photos read in, what a test made written out for a person to
// look at, and the files the host tools write read back.
#pragma once

#include "tests/support/Picture.h"

#include <string>

namespace qorfx::test {

// How the picture in memory is laid out; the file is always top row first.
enum class RowOrder { TopFirst, BottomFirst };

// RGBA8; an empty picture and the reason in `error` when the file cannot be read.
Picture readPng(const std::string& path, std::string& error, RowOrder order = RowOrder::TopFirst);
// "" on success, else the reason.
std::string writePng(const std::string& path, const Picture& picture, RowOrder order = RowOrder::TopFirst);

} // namespace qorfx::test
