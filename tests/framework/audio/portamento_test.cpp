#include "portamento.h"

#include <gtest/gtest.h>

TEST(Portamento, StartPitches)
{
    Portamento glide;
    EXPECT_EQ(glide.getNote(60), 36.0f);
    glide.setNote(60, 61.5f);
    // The released slot is the first free one again and hands its pitch on.
    EXPECT_EQ(glide.getNote(64), 61.5f);
    EXPECT_EQ(glide.slots[0].note, 64);
    EXPECT_EQ(glide.slots[0].released, 0);
    // A release that matches no held note changes nothing.
    glide.setNote(70, 1.0f);
    EXPECT_EQ(glide.slots[0].pitch, 64.0f);
}

TEST(Portamento, FullSlotsDropTheOldest)
{
    Portamento glide;
    for (int i = 0; i < Portamento::kNumSlots; ++i)
        glide.getNote(i);
    EXPECT_EQ(glide.getNote(100), 63.0f);
    EXPECT_EQ(glide.slots[0].note, 1);
    EXPECT_EQ(glide.slots[63].note, 100);
    // Of two held slots of one note the later releases.
    glide.slots[5].note = 100;
    glide.setNote(100, 90.0f);
    EXPECT_EQ(glide.slots[63].released, 1);
    EXPECT_EQ(glide.slots[5].released, 0);
}
