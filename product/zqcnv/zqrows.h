#pragma once

// The part rows the hardware sound conversion writes by name.
enum ZqRow : int
{
    kZqRowOsc1Active = 2,
    kZqRowOsc1Shape = 10,
    kZqRowOsc1SubOctave = 14,
    kZqRowOsc2Active = 19,
    kZqRowOsc2Shape = 27,
    kZqRowOsc2SubOctave = 31,
    kZqRowOsc3Active = 36,
    kZqRowOsc3Shape = 44,
    kZqRowGlideMode = 60,
    kZqRowAllocation = 63,
    kZqRowUnisonoVoices = 64,
    kZqRowNoiseColour = 76,
    kZqRowF1Active = 84,
    kZqRowF1Type = 85,
    kZqRowF1DriveCurve = 91,
    kZqRowF2Active = 106,
    kZqRowF2Type = 107,
    kZqRowF2DriveCurve = 113,
    kZqRowPartActive = 131,
    kZqRowFX1Active = 142,
    kZqRowFX1Type = 143,
    kZqRowFX2Active = 159,
    kZqRowFX2Type = 160,
    kZqRowFX2Feedback = 165,
    kZqRowFEMode = 229,
    kZqRowFETrigger = 241,
    // Each envelope's rows follow the one before at this distance (FE, AE, E3, E4).
    kZqEnvelopeStride = 13,
    kZqRowModulation1Source = 298,
    kZqRowModulation9Source = 322,
    // Source, destination and amount of each modulation slot.
    kZqModulationStride = 3,
    kZqRowArpStep1 = 348,
    kZqRowArpGlide1 = 364,
    // Position and length of each step, side by side.
    kZqRowArpPosition1 = 380,
    kZqRowArpAccent1 = 412,
    kZqRowArpActive = 428,
    kZqRowArpMode = 429,
    kZqRowArpTimingFactor = 438,
};
