// What a test sees of the ALSA plug-in "paced".
#pragma once

#include <cstdint>
#include <vector>

namespace test {

struct PacedCard {
    std::vector<int16_t> played;
    int16_t nextSample = 0;
    int xruns = 0; // underruns and overruns
    int looks = 0; // at its position
    bool unplugged = false;
};

PacedCard& pacedCard();

} // namespace test
