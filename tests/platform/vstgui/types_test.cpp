#include "cbaseobject.h"
#include "vstguitypes.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VSTGUI;

// Values other code compares with numbers it reads from layouts and host events.
static_assert(kLButton == 2 && kMButton == 4 && kRButton == 8 && kShift == 16 && kControl == 32 &&
              kAlt == 64 && kApple == 128 && kButton4 == 256 && kButton5 == 512 && kDoubleClick == 1024);
static_assert(kZoomModifier == kShift);
static_assert(kMouseEventNotImplemented == 0 && kMouseEventHandled == 1 && kMouseEventNotHandled == 2 &&
              kMouseDownEventHandledButDontNeedMovedOrUpEvents == 3 &&
              kMouseMoveEventHandledButDontNeedMoreEvents == 4);
static_assert(kCursorDefault == 0 && kCursorCopy == 7 && kCursorNotAllowed == 8);
static_assert(kLeftText == 0 && kCenterText == 1 && kRightText == 2);
static_assert(kMessageUnknown == 0 && kMessageNotified == 1);

TEST(CRectTest, Operations)
{
    struct Case
    {
        const char* name;
        std::function<void(CRect&)> apply;
        CRect expected;
    };
    const Case cases[] = {
        {"offset", [](CRect& r) { r.offset(5, -2); }, CRect(15, 18, 45, 58)},
        {"moveTo", [](CRect& r) { r.moveTo(0, 0); }, CRect(0, 0, 30, 40)},
        {"inset", [](CRect& r) { r.inset(2, 3); }, CRect(12, 23, 38, 57)},
        {"extend", [](CRect& r) { r.extend(1, 1); }, CRect(9, 19, 41, 61)},
        {"normalize",
         [](CRect& r)
         {
             r = CRect(40, 60, 10, 20);
             r.normalize();
         },
         CRect(10, 20, 40, 60)},
        {"bound overlapping", [](CRect& r) { r.bound(CRect(30, 0, 100, 30)); }, CRect(30, 20, 40, 30)},
        {"bound inside", [](CRect& r) { r.bound(CRect(0, 0, 100, 100)); }, CRect(10, 20, 40, 60)},
        {"unite", [](CRect& r) { r.unite(CRect(0, 50, 15, 70)); }, CRect(0, 20, 40, 70)},
        {"unite with empty", [](CRect& r) { r.unite(CRect(0, 0, 0, 0)); }, CRect(10, 20, 40, 60)},
        {"empty unites to other",
         [](CRect& r)
         {
             r = CRect();
             r.unite(CRect(1, 2, 3, 4));
         },
         CRect(1, 2, 3, 4)},
    };
    for (const Case& c : cases)
    {
        CRect r(10, 20, 40, 60);
        c.apply(r);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(CRectTest, BoundWithoutOverlapIsEmpty)
{
    CRect r(0, 0, 10, 10);
    r.bound(CRect(20, 20, 30, 30));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(CRect(0, 0, 10, 10).rectOverlap(CRect(10, 0, 20, 10)));
    EXPECT_TRUE(CRect(0, 0, 10, 10).rectOverlap(CRect(9, 9, 20, 20)));
}

TEST(CRectTest, ContainmentAtEdges)
{
    const CRect r(10, 10, 20, 20);
    struct Case
    {
        CPoint p;
        bool pointInside; // right and bottom edges excluded
        bool isInside;    // every edge included
    };
    const Case cases[] = {
        {{10, 10}, true, true},  {{15, 15}, true, true},    {{20, 15}, false, true},
        {{15, 20}, false, true}, {{9.9, 15}, false, false}, {{21, 21}, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.pointInside(c.p), c.pointInside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.p.isInside(r), c.isInside) << c.p.x << "," << c.p.y;
    }
}

TEST(CButtonStateTest, SplitsButtonsFromModifiers)
{
    const CButtonState state(kLButton | kShift | kControl | kDoubleClick);
    EXPECT_EQ(state.getButtonState(), kLButton);
    EXPECT_EQ(state.getModifierState(), kShift | kControl);
    EXPECT_TRUE(state.isLeftButton());
    EXPECT_FALSE(state.isRightButton());
    EXPECT_TRUE(state.isDoubleClick());
    EXPECT_EQ(int32(state), 1074);
    EXPECT_EQ(CButtonState(kButton4 | kButton5 | kApple).getButtonState(), kButton4 | kButton5);
}

TEST(ValueTypesTest, AttributeIdsAndResourceDescriptions)
{
    EXPECT_EQ(makeViewAttributeID("abcd"), 0x61626364u);

    const CResourceDescription byNumber(128);
    EXPECT_EQ(byNumber.getType(), CResourceDescription::kIntegerType);
    EXPECT_EQ(byNumber.getID(), 128);
    std::string name = "knob.png";
    const CResourceDescription byName(name.c_str());
    name = "changed";
    EXPECT_EQ(byName.getType(), CResourceDescription::kStringType);
    EXPECT_STREQ(byName.getName(), "knob.png");
    EXPECT_EQ(CResourceDescription(static_cast<const char*>(nullptr)).getType(),
              CResourceDescription::kUnknownType);
}

class Base : public CBaseObject
{
public:
    int payload = 0;
    CLASS_METHODS(Base, CBaseObject)
};

class Derived : public Base
{
public:
    CLASS_METHODS(Derived, Base)
};

TEST(CBaseObjectTest, ReferenceCountDeletesOnLastForget)
{
    const int32 before = CBaseObject::getLiveObjectCount();
    auto* object = new Derived;
    EXPECT_EQ(object->getNbReference(), 1);
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), before + 1);
    object->remember();
    EXPECT_EQ(object->getNbReference(), 2);
    object->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), before + 1);
    object->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), before);
}

TEST(CBaseObjectTest, TypeChainsByClassNameAndCopiesByCopyConstructor)
{
    Derived original;
    original.payload = 42;
    EXPECT_TRUE(original.isTypeOf("Derived"));
    EXPECT_TRUE(original.isTypeOf("Base"));
    EXPECT_TRUE(original.isTypeOf("CBaseObject"));
    EXPECT_FALSE(original.isTypeOf("CView"));
    EXPECT_FALSE(Base().isTypeOf("Derived"));

    CBaseObject* copy = original.newCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isTypeOf("Derived"));
    EXPECT_EQ(static_cast<Derived*>(copy)->payload, 42);
    EXPECT_EQ(copy->getNbReference(), 1);
    EXPECT_EQ(copy->notify(nullptr, "anything"), kMessageUnknown);
    copy->forget();
}
} // namespace
