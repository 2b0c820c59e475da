// An instance that a host moves between threads frame by frame, as MLT does: its GL context goes
// along, its analyser's worker hands results to whichever thread calls, and the frames stay those
// of an instance kept on one thread.
#include "tests/frei0r/Frei0rReference.h"
#include "tests/support/Frei0rHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace qorfx::test {

namespace {

TEST(Frei0rThreads, AnInstanceMovedBetweenThreadsKeepsItsFrames) {
    Frei0rModule bodyKey;
    ASSERT_EQ(bodyKey.load(QORFX_FREI0R_BODY_KEY), "");
    const int w = 128, h = 72, n = 6;
    const auto seconds = [](int i) { return i / 30.0; };
    const std::vector<Frei0rFrame> inputs = clipFrames(w, h, n, 30.0);
    const std::vector<Frei0rFrame> onOneThread = frei0rFrames(bodyKey, w, h, inputs, seconds);
    ASSERT_EQ(onOneThread.size(), inputs.size());
    Frei0rFilter moved(bodyKey, w, h);
    for (int i = 0; i < n; ++i) {
        Frei0rFrame out;
        std::thread([&] { out = moved.update(i / 30.0, inputs[static_cast<size_t>(i)]); }).join();
        EXPECT_TRUE(out == onOneThread[static_cast<size_t>(i)]) << "frame " << i;
    }
}

} // namespace

} // namespace qorfx::test
