/*
 * Checks how sample storage and a table of shapes behave as they are resized, emptied and read
 * past the end.
 */
#include "buffer.h"
#include "cshapetable.h"

#include <gtest/gtest.h>

TEST(Buffer, ResizingClearsAndTheSameSizeKeepsContents)
{
    Buffer buffer;
    EXPECT_EQ(buffer.getData(), nullptr);
    buffer.setSize(4);
    ASSERT_NE(buffer.getData(), nullptr);
    for (uint64_t i = 0; i < 4; ++i)
        EXPECT_EQ(buffer[i], 0.0f);
    buffer[2] = 0.5f;
    // Setting an unchanged size must not wipe samples already written.
    buffer.setSize(4);
    EXPECT_EQ(buffer[2], 0.5f);
    buffer.setSize(8);
    EXPECT_EQ(buffer.getSize(), 8u);
    EXPECT_EQ(buffer[2], 0.0f);
    buffer.setSize(0);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
    // Clearing with no storage must be harmless.
    buffer.clear();
}

TEST(CShapeTable, LookupClampsToTheLastShape)
{
    CShapeTable table;
    EXPECT_EQ(table.getShape(0), nullptr);
    table.setShapeCount(3);
    ASSERT_EQ(table.getShapeCount(), 3u);
    EXPECT_NE(table.getShape(0), table.getShape(1));
    // With three shapes, index 99 falls back to index 2.
    EXPECT_EQ(table.getShape(2), table.getShape(99));
    EXPECT_EQ(table.getShape(0)->getSize(), 0u);
    table.setShapeCount(1);
    EXPECT_EQ(table.getShape(5), table.getShape(0));
    table.deleteShapes();
    // An empty table has no last shape to clamp to, so it answers null.
    EXPECT_EQ(table.getShape(0), nullptr);
}
