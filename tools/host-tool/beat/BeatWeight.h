// Where the music's weight falls: how sharply the kick's low band (below about 120 Hz), the claps'
// and snares' middle band (around 1.5 kHz) and the whole sound rise, every kHop samples. Hats, however
// loud, hardly reach the low band, so its rises are the kicks even where a tracker follows the hats.
#pragma once

#include <functional>

namespace qorfx::hosttool {

// The rise of each band's loudness (root mean square over the last kWindow hops, which spans a
// cycle of the kick's lowest tone) from one hop to the next; 0 where it falls.
struct WeightHop {
    double low = 0.0;
    double middle = 0.0;
    double full = 0.0;
};

class BeatWeight {
  public:
    static constexpr int kHop = 256;
    static constexpr int kWindow = 4;

    // `hop` is called for each hop of samples with its index (0 from the first sample); a rise there
    // began near the hop's first sample.
    explicit BeatWeight(std::function<void(long index, const WeightHop&)> hop);
    void add(const float* samples, int count);

  private:
    // A second-order section, Robert Bristow-Johnson's cookbook form.
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
    };
    static Biquad lowPass(double hz);
    static Biquad bandPass(double hz, double q);

    std::function<void(long, const WeightHop&)> onHop;
    Biquad low1, low2, middle;
    WeightHop energy;               // of the hop being filled
    WeightHop window[kWindow] = {}; // the last hops' energies
    WeightHop last;                 // the previous loudness (not its rise)
    int filled = 0;
    long index = 0;
};

} // namespace qorfx::hosttool
