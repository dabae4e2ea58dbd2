/*
 * Keeps two halls as compact constant tables and expands each into the full 36-record layout at
 * load time. GardnerReverb::readResponse copies the finished array into each reverb, and
 * setAllSizes blends neighbouring entries, so record positions and the order of the sets both
 * carry meaning. A reverb has to be constructed after this array has been initialized.
 */
#include "gardnerreverb.h"

namespace
{
using Record = GardnerReverb::AllpassParameter;

// Records 0-3 (diffusers), 8-15 (loop sections), 24-29 (taps), 30-35 (output sections);
// the left halves of the first two groups are repeated for the right. Starts and lengths in
// samples; the modulation fields of records 15 and 23 travel along unused.
struct HallTable
{
    Record diffusers[4];
    // In processing order. The last record is the feedback element; its gains are 0 here because
    // kLoopFeedback supplies them.
    Record loop[8];
    // Three for the left side, then three for the right; only the second gain is used for a tap.
    Record taps[6];
    Record outputs[6];
};

// Fractions of a sample are kept because setSize truncates only after blending and scaling.
constexpr HallTable kSmallHall = {
    {{0, 142, 0.0f, 0.75f, 0, 0},
     {0, 107, 0.0f, 0.625f, 0, 0},
     {0, 379, 0.0f, 0.75f, 0, 0},
     {0, 277, 0.0f, 0.625f, 0, 0}},
    {{6.485294342, 64.8529434204, 0.06f, 0.6f, 0, 0},
     {104.4132389069, 25.292647934, 0.03f, 0.63f, 0, 0},
     {203.6382423401, 68.1604435349, 0.05f, 0.5f, 0, 0},
     {204.9353012085, 47.9911781311, 0.025f, 0.25f, 0, 0},
     {295.0808925629, 169.9147117615, 0.05f, 0.5f, 0, 0},
     {295.7294219971, 107.0073566437, 0.025f, 0.25f, 0, 0},
     {406.1091316986, 40.727648468, 0.025f, 0.25f, 0, 0},
     {0, 498.0706054687, 0.0f, 0.0f, 6.485294342, 0.1f}},
    {{0, 137.0342694473, 0.0f, 1.0f, 0, 0},
     {0, 290.6060394669, 0.0f, 0.75f, 0, 0},
     {0, 494.8279582977, 0.0f, -0.6f, 0, 0},
     {0, 130.808386879, 0.0f, 1.0f, 0, 0},
     {0, 272.3823623657, 0.0f, 0.75f, 0, 0},
     {0, 496.7735466003, 0.0f, -0.6f, 0, 0}},
    {{0, 277.5705978394, 0.0f, 0.6f, 0, 0},
     {0, 936.4765029907, 0.0f, 0.3f, 0, 0},
     {0, 1066.1823898315, 0.0f, 0.3f, 0, 0},
     {0, 251.6294204712, 0.0f, 0.6f, 0, 0},
     {0, 1247.7706314087, 0.0f, 0.3f, 0, 0},
     {0, 780.8294387817, 0.0f, 0.3f, 0, 0}},
};

// Each nested section's start plus length stays within the feedback element's length, here at most
// 24826 of 26840, and all lengths must stay below kBufferSize.
constexpr HallTable kLargeHall = {
    {{0, 2130, 0.1875f, 0.75f, 0, 0},
     {0, 1605, 0.15625f, 0.625f, 0, 0},
     {0, 5685, 0.1875f, 0.75f, 0, 0},
     {0, 4155, 0.15625f, 0.625f, 0, 0}},
    {{8, 660, 0.06f, 0.6f, 0, 0},
     {670, 1058, 0.03f, 0.3f, 0, 0},
     {3536, 7710, 0.05f, 0.5f, 0, 0},
     {3538, 5464, 0.025f, 0.25f, 0, 0},
     {14240, 10586, 0.05f, 0.5f, 0, 0},
     {14242, 6668, 0.025f, 0.25f, 0, 0},
     {20914, 2644, 0.025f, 0.25f, 0, 0},
     {0, 26840, 0.0f, 0.0f, 200, 0.1f}},
    {{0, 2000, 0.0f, 1.0f, 0, 0},
     {0, 11400, 0.0f, 0.75f, 0, 0},
     {0, 25040, 0.0f, -0.6f, 0, 0},
     {0, 2262, 0.0f, 1.0f, 0, 0},
     {0, 14070, 0.0f, 0.75f, 0, 0},
     {0, 25030, 0.0f, -0.6f, 0, 0}},
    {{0, 2354, 0.15f, 0.6f, 0, 0},
     {0, 7942, 0.075f, 0.3f, 0, 0},
     {0, 9042, 0.075f, 0.3f, 0, 0},
     {0, 2134, 0.15f, 0.6f, 0, 0},
     {0, 10582, 0.075f, 0.3f, 0, 0},
     {0, 6622, 0.075f, 0.3f, 0, 0}},
};

GardnerReverb::ReverbParameter makeSet(const HallTable& table, const char* name)
{
    // The records start out uninitialized; the loops below fill all 36.
    GardnerReverb::ReverbParameter set;
    Record* r = set.records;
    // For example, half 1 and i 2 put diffusers[2] into record 6.
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 4; ++i)
            r[GardnerReverb::kDiffuserSettings + 4 * half + i] = table.diffusers[i];
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 8; ++i)
            r[GardnerReverb::kLoopSettings + 8 * half + i] = table.loop[i];
    for (int i = 0; i < 6; ++i)
    {
        r[GardnerReverb::kTapSettings + i] = table.taps[i];
        r[GardnerReverb::kOutputSettings + i] = table.outputs[i];
    }
    set.name = name;
    return set;
}
} // namespace

// Entry 0 sounds at size 0 and the last entry at size 1.
GardnerReverb::ReverbParameter kGardnerReverbParameter[2] = {
    makeSet(kSmallHall, "Small Hall"),
    makeSet(kLargeHall, "Large Hall"),
};
