// What a qorfx-live snapshot is checked against: qorfx-render's output for the same input frame.
#pragma once

#include "tests/tools/qorfx-render/RenderToolRunner.h"

#include <string>
#include <vector>

namespace qorfx::test {

std::string in(const std::string& folder, const std::string& name);
// A looped file: 12 frames at 10 fps, lossless, so both tools decode the same pictures.
std::string makeClip(const std::string& folder);
Picture readPng(const std::string& folder, const std::string& path, int width, int height);
// The shown input frame that a snapshot line in `out` names, checked against qorfx-render's output
// with the options `same` that both tools take alike: equal, or (not `equal`) clearly different.
void expectSnapshotMatches(const std::string& folder, const std::string& out, const std::string& input,
                           const std::vector<std::string>& same, int width, int height, bool equal);

} // namespace qorfx::test
