/*
 * Checks that the compiled-in default.fxb is found by its name, has the expected size and holds
 * 128 programs that come through a read and a write unchanged. Lookups of an unknown name and of
 * null must both give null.
 */
#include "morvaprogram.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

TEST(CompiledResources, CarryTheDefaultBank)
{
    const CompiledResource* bank = findCompiledResource("default.fxb");
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->size, 1037033u);
    EXPECT_EQ(std::memcmp(bank->data + 8, "FBCh", 4), 0);
    EXPECT_EQ(findCompiledResource("default.fxp"), nullptr);
    EXPECT_EQ(findCompiledResource(nullptr), nullptr);

    // Every program of the bank reads back as the instrument's own.
    const uint8_t* position = bank->data + 160;
    // The programs lie back to back from byte 160 on, 8100 bytes apiece, so 160 + 128 × 8100 =
    // 1036960 stays inside the 1037033 bytes.
    for (int number = 0; number < 128; ++number)
    {
        MorvaProgram program;
        const size_t used = program.readBuffer(position, static_cast<size_t>(bank->data + bank->size - position));
        ASSERT_EQ(used, 8100u) << number;
        EXPECT_EQ(program.getInfo("Category").size(), 4u) << number;
        EXPECT_FLOAT_EQ(program.getValueReal(kRowPartActive), 1.0f) << "part 1 of every program plays";
        // Read through the version migration and written again, the block is unchanged.
        std::vector<uint8_t> again(used);
        ASSERT_EQ(program.writeBuffer(again.data(), again.size(), true), used) << number;
        EXPECT_TRUE(std::equal(again.begin(), again.end(), position)) << number;
        position += used;
    }
}
