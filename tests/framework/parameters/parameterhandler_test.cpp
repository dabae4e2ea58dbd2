/*
 * Exercises parameters, their types and the handler that keeps one value for each slot of a type
 * set. A test usually builds a set, constructs handlers over it with a part and an index offset,
 * writes and reads through offset indexes, and lets the handlers go before it gives up the set.
 * The types are shared state, so a range changed through a handler is visible in the set, while
 * values belong to the single handler. The tests also follow values through assignment, snapshots
 * and files, and compare the bulk and shortcut routes with the plain ones.
 */
#include "parameter.h"
#include "cfile.h"
#include "parameterhandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The caller owns the one reference the set is returned with and ends it with forget. The last
// three numbers of each type are default, minimum and maximum, so the voices start at 64 within 1
// to 256. The slots are 0, 1 and 2, without a gap.
ParameterTypeSet* threeTypes()
{
    auto* set = new ParameterTypeSet();
    set->addParameterType(0, 0, "Master Tune", "", 0, 0.5f, 0.0f, 1.0f);
    set->addParameterType(0, 1, "Number of Voices", "", 0, 64.0f, 1.0f, 256.0f);
    set->addParameterType(0, 2, "Velocity Curve", "", 0, 0.0f, 0.0f, 3.0f);
    return set;
}
} // namespace

TEST(Parameter, NeverWithoutAType)
{
    // With no type, or a null one, the parameter falls back to the shared default type and takes
    // that type's default value, 1.
    Parameter untyped;
    EXPECT_EQ(untyped.getParameterType(), &kDefaultParameterType);
    Parameter nullTyped(nullptr);
    EXPECT_EQ(nullTyped.getParameterType(), &kDefaultParameterType);
    EXPECT_FLOAT_EQ(untyped.getValueReal(), 1.0f);

    // This type lives on the stack and is only borrowed by the parameters. Declared before them,
    // it is destroyed after them, when they have returned their references.
    ParameterType type(0, 0, "Level", "", 0, 0.25f, 0.0f, 1.0f);
    Parameter parameter(&type);
    EXPECT_EQ(type.getRefCount(), 2);
    parameter.setValueReal(0.75f);
    parameter.setStringValue("text");
    parameter.setIntegerValue(7);

    // A copy takes the type and the real value, but the text and the integer start out empty and
    // zero.
    Parameter copy(parameter);
    EXPECT_EQ(copy.getParameterType(), &type);
    EXPECT_FLOAT_EQ(copy.getValueReal(), 0.75f);
    EXPECT_EQ(copy.getStringValue(), "");
    EXPECT_EQ(copy.getIntegerValue(), 0);

    // Null is ignored here and does not switch to the default type, unlike null in the
    // constructor.
    copy.setParameterType(nullptr);
    EXPECT_EQ(copy.getParameterType(), &type);
    // Changing the type returns the copy's reference, leaving the one the type began with and the
    // one of the first parameter. The value is reset too: 0.75 becomes the new type's default of
    // 1.
    copy.setParameterType(&kDefaultParameterType);
    EXPECT_EQ(type.getRefCount(), 2);
    EXPECT_FLOAT_EQ(copy.getValueReal(), 1.0f);
}

TEST(ParameterHandler, IndexesAreOffsetIntoThePlainIndexSpace)
{
    ParameterTypeSet* set = threeTypes();
    {
        // Slot n answers to index 2010 + n, so three types cover 2010 to 2012. A lookup on either
        // side gives the shared dummy and not null, so callers can use the result without a null
        // check.
        ParameterHandler handler(set, 0, 2010, "", "");
        EXPECT_EQ(handler.getNumParameters(), 3u);
        EXPECT_EQ(handler.getParameter(2009), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(2013), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(-1), kInvalidParameter);
        EXPECT_EQ(handler.getParameter(2012)->getParameterType()->getName(), "Velocity Curve");
        EXPECT_FLOAT_EQ(handler.getParameter(2011)->getValueReal(), 64.0f);
        EXPECT_TRUE(handler.isIndexInsideRange(2010));
        EXPECT_TRUE(handler.isIndexInsideRange(2012));
        EXPECT_FALSE(handler.isIndexInsideRange(2013));
        EXPECT_FALSE(handler.isIndexInsideRange(2009));

        // The range is stored in the type, which the set shares, so this changes the maximum for
        // every handler over the set.
        handler.setMaxValue(2011, 128.0f);
        EXPECT_FLOAT_EQ(set->getParameterType(1)->getMaxValue(), 128.0f);
        EXPECT_EQ(handler.getParameterName(2010), "Master Tune");
    }
    // The inner block has destroyed the handler, so only the set's own reference may be left.
    EXPECT_EQ(set->getParameterType(0)->getRefCount(), 1);
    set->forget();
}

TEST(ParameterHandler, ValuesAreClampedAndNonFiniteValuesKept)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 2010, "", "");
        handler.setValueReal(2011, 300.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(2011), 256.0f);
        handler.setValueReal(2011, -3.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(2011), 1.0f);

        // A value that is not finite cannot be clamped sensibly, so both setters drop it and the 2
        // written just before must still be there.
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY})
        {
            handler.setValueReal(2012, 2.0f);
            handler.setValueReal(2012, bad);
            handler.setValueNormalized(2012, bad);
            EXPECT_FLOAT_EQ(handler.getValueReal(2012), 2.0f);
        }

        handler.setValueNormalized(2010, 0.25f);
        EXPECT_FLOAT_EQ(handler.getValueReal(2010), 0.25f);
        // The loop above left 2 in this slot, and its range is 0 to 3, hence two thirds.
        EXPECT_FLOAT_EQ(handler.getValueNormalized(2012), 2.0f / 3.0f);

        for (auto [real, asLong, asBool] : {std::tuple{2.5f, 3, true}, {-2.5f, -3, false}, {0.49f, 0, false},
                                            {0.5f, 1, true}})
        {
            // Written through the parameter object, the value is not clamped: -2.5 stays although
            // the minimum is 0, which lets the rounding of negative halves be tested. The bool
            // turns true from 0.5 upwards.
            handler.getParameter(2012)->setValueReal(real);
            EXPECT_EQ(handler.getValueAsLong(2012), asLong) << real;
            EXPECT_EQ(handler.getValueAsBool(2012), asBool) << real;
        }
    }
    set->forget();
}

// The dummy answers every failed lookup of every instance in the process: a write to it
// would show up in all of them.
TEST(ParameterHandler, WritesNeverReachTheSharedDummy)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 2010, "", "");
        // Index 7 lies below the offset of 2010, so each of these calls fails its lookup and has
        // to be dropped without touching the dummy or its type.
        handler.setValueReal(7, 0.25f);
        handler.setValueNormalized(7, 0.25f);
        handler.resetValue(7);
        handler.setMinValue(7, 0.5f);
        handler.setMaxValue(7, 0.5f);
        handler.setDefaultValue(7, 0.5f);
        handler.setStepCount(7, 4.0f);
        handler.setParameterName(7, "Hijacked");
        handler.setParameterLabel(7, "dB");
        EXPECT_FLOAT_EQ(kInvalidParameter->getValueReal(), 1.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(7), 1.0f);
        EXPECT_FLOAT_EQ(handler.getValueNormalized(7), 1.0f);
        EXPECT_FLOAT_EQ(kInvalidParameterTypeInstance.getMinValue(), 0.0f);
        EXPECT_FLOAT_EQ(kInvalidParameterTypeInstance.getStepCount(), 0.0f);
        EXPECT_EQ(handler.getParameterName(7), "");
        EXPECT_EQ(handler.getParameterLabel(7), "");
    }
    set->forget();
}

TEST(ParameterHandler, AssignmentCopiesValuesButNotInfos)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler source(set, 0, 2010, "", "");
        source.setName("Bright Lead");
        source.setValueReal(2011, 8.0f);
        source.setCategorySortIndex(12);
        source.setInfo(kCategory, "Lead");

        ParameterHandler target(set, 0, 2010, "", "");
        target.setInfo(kCategory, "Pad");
        target.setInfo(kAuthor, "Someone");
        // Both handlers have the same layout here. Name, values and sort index come over, while
        // the target keeps its own infos, "Pad" included.
        target = source;
        // Assigning a handler to itself must leave everything as it was.
        target = target;
        EXPECT_EQ(target.getName(), "Bright Lead");
        EXPECT_FLOAT_EQ(target.getValueReal(2011), 8.0f);
        EXPECT_EQ(target.getCategorySortIndex(), 12u);
        EXPECT_EQ(target.getInfo(kCategory), "Pad");
        EXPECT_EQ(target.getInfo(kAuthor), "Someone");
        EXPECT_EQ(target.getInfo("Missing"), "");

        // A target over another layout is rebuilt to the source's.
        ParameterHandler empty;
        empty = source;
        EXPECT_EQ(empty.getNumParameters(), 3u);
        EXPECT_EQ(empty.getIndexOffset(), 2010u);
        EXPECT_FLOAT_EQ(empty.getValueReal(2011), 8.0f);
        // The copy constructor follows the same rule as assignment, so the copy starts without
        // infos.
        ParameterHandler copy(source);
        EXPECT_FLOAT_EQ(copy.getValueReal(2011), 8.0f);
        EXPECT_EQ(copy.getInfo(kCategory), "");

        // copyInfos replaces what the map held instead of merging into it, so the "Old" entry has
        // to disappear.
        ParameterHandler::InfoMap infos{{"Old", "x"}};
        source.copyInfos(infos);
        EXPECT_EQ(infos, (ParameterHandler::InfoMap{{"Category", "Lead"}}));

        source.resetValues();
        EXPECT_FLOAT_EQ(source.getValueReal(2011), 64.0f);
    }
    set->forget();
}

TEST(ParameterHandler, NameLookupAndTexts)
{
    ParameterTypeSet* set = threeTypes();
    set->getParameterType(2)->setPart(1);
    {
        // A part of -1 lets each parameter keep the part of its type, so "Velocity Curve" is found
        // under part 1 only. A part of 0 or more, as in fixedPart, overrides the types and puts it
        // under part 0.
        ParameterHandler ownParts(set, -1, 0, "", "");
        EXPECT_EQ(ownParts.getParameterIndex(1, "Velocity Curve"), 2);
        EXPECT_EQ(ownParts.getParameterIndex(0, "Velocity Curve"), kParameterInvalidIndex);
        EXPECT_EQ(ownParts.getParameterIndex(0, ""), kParameterInvalidIndex);
        ParameterHandler fixedPart(set, 0, 100, "", "");
        // The result includes the handler's offset: slot 2 at offset 100 is 102.
        EXPECT_EQ(fixedPart.getParameterIndex(0, "Velocity Curve"), 102);

        // Room for three characters and the terminator, so the text for 12.5 is cut after "12."
        // and still ends properly.
        char buffer[4];
        fixedPart.getValueDisplayForValue(101, 12.5f, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "12.");
        EXPECT_EQ(fixedPart.getValueDisplay(100), " 0.50");
    }
    set->getParameterType(2)->setPart(0);
    set->forget();
}

// The names are looked up through an index the set's layout keeps; it must answer as walking
// the slots does after a type is renamed and where a slot holds a parameter of its own type.
TEST(ParameterHandler, NameLookupFollowsRenamesAndParametersHandedOver)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, -1, 0, "", "");
        ParameterType* voices = set->getParameterType(1);
        // The type is renamed directly and the handler is not told, so the name index has to
        // notice by itself that it is out of date.
        voices->setName("Voices");
        EXPECT_EQ(handler.getParameterIndex(0, "Voices"), 1);
        EXPECT_EQ(handler.getParameterIndex(0, "Number of Voices"), kParameterInvalidIndex);
        voices->setName("Number of Voices");

        auto* glide = new ParameterType(0, 2, "Glide", "", 0, 0.0f, 0.0f, 1.0f);
        // The type's index of 2 picks the slot, so "Glide" takes the place of "Velocity Curve" in
        // this handler while the set keeps its old type. The handler takes over the parameter, and
        // the parameter holds its own reference on the type, which is why the test can forget it
        // right after.
        handler.addParameter(new Parameter(glide));
        glide->forget();
        EXPECT_EQ(handler.getParameterIndex(0, "Glide"), 2);
        EXPECT_EQ(handler.getParameterIndex(0, "Velocity Curve"), kParameterInvalidIndex);
        EXPECT_EQ(handler.getParameterIndex(0, "Number of Voices"), 1);
    }
    set->forget();
}

TEST(ParameterHandler, FilesHoldTheProgramBlock)
{
    // A writable array is needed because mkdtemp replaces the X characters in place with the name
    // it made.
    char pattern[] = "/tmp/morva-handler-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 2010, "", "");
        handler.setName("Saved");
        handler.setValueReal(2011, 17.0f);
        const std::string path = (folder / "saved.fxp").string();
        // ASSERT ends the test here on failure, since the reads below need this file.
        ASSERT_TRUE(handler.writeFile(path));

        ParameterHandler reader(set, 0, 2010, "", "");
        EXPECT_TRUE(reader.readFile(path));
        EXPECT_EQ(reader.getName(), "Saved");
        EXPECT_FLOAT_EQ(reader.getValueReal(2011), 17.0f);

        // Reading never creates the file; writing into a missing folder fails.
        EXPECT_FALSE(reader.readFile((folder / "missing.fxp").string()));
        EXPECT_FALSE(std::filesystem::exists(folder / "missing.fxp"));
        EXPECT_FALSE(handler.writeFile((folder / "no" / "such.fxp").string()));
        // A file object reads and writes the same block; one without a file refuses.
        CFile saved(path, kFileFind);
        ParameterHandler viaFile(set, 0, 2010, "", "");
        EXPECT_TRUE(viaFile.readFile(saved));
        EXPECT_FLOAT_EQ(viaFile.getValueReal(2011), 17.0f);
        // Unlike kFileFind above, this mode may create the file, which does not exist yet.
        CFile created((folder / "created.fxp").string(), kFileFindOrCreateFile);
        EXPECT_TRUE(handler.writeFile(created));
        EXPECT_TRUE(reader.readFile((folder / "created.fxp").string()));
        CFile nothing;
        EXPECT_FALSE(viaFile.readFile(nothing));
        EXPECT_FALSE(viaFile.writeFile(nothing));

        // An empty file has nothing to read.
        std::filesystem::resize_file(path, 0);
        EXPECT_FALSE(reader.readFile(path));
    }
    set->forget();
    std::filesystem::remove_all(folder);
}

// A snapshot stands in for the handler it was taken of: restoring it must do what assigning
// that handler does, texts and empty slots included, into a handler of any layout.
TEST(ParameterHandler, RestoringASnapshotEqualsAssigningItsHandler)
{
    auto* set = new ParameterTypeSet();
    // The type indexes skip 1, which leaves slot 1 empty. With the offset of 100 used below, index
    // 101 must therefore give the dummy in both handlers.
    set->addParameterType(0, 0, "Master Tune", "", 0, 0.5f, 0.0f, 1.0f);
    set->addParameterType(0, 2, "Number of Voices", "", 0, 64.0f, 1.0f, 256.0f);
    set->addParameterType(0, 3, "Comment", "", 0, 0.0f, 0.0f, 1.0f)->setType(kParameterTypeString);
    set->addParameterType(0, 4, "Velocity Curve", "", 0, 0.0f, 0.0f, 3.0f);
    {
        ParameterHandler source(set, 1, 100, "one", "two");
        source.setName("Bright Lead");
        source.setValueReal(100, 0.25f);
        source.setValueReal(102, 200.0f);
        source.getParameter(103)->setStringValue("warm");
        source.setValueReal(104, 2.0f);
        source.setCategorySortIndex(7);
        const ParameterHandler::Snapshot snapshot = source.takeSnapshot();
        // These writes come after the snapshot and must not reach it: the restored voices are 200
        // and not 3, and the name is still "Bright Lead".
        source.setValueReal(102, 3.0f);
        source.setName("Changed");

        ParameterTypeSet* other = threeTypes();
        // The target starts with the same layout, with another one, or with none at all. Each must
        // end up with the layout of the snapshot.
        for (ParameterTypeSet* layout : {set, other, static_cast<ParameterTypeSet*>(nullptr)})
        {
            // Both start at part 0 and offset 0, so the part of 1 and the offset of 100 checked
            // below can only come from the snapshot.
            ParameterHandler assigned(layout, 0, 0, "", ""), restored(layout, 0, 0, "", "");
            // The source has changed by now, so a handler restored from the snapshot stands in for
            // its earlier state as the right side of the assignment.
            ParameterHandler original(set, 1, 100, "one", "two");
            original.restore(snapshot);
            assigned = original;
            restored.restore(snapshot);
            ASSERT_EQ(restored.getNumParameters(), assigned.getNumParameters());
            for (int64_t index = 100; index < 105; ++index)
            {
                EXPECT_EQ(restored.getParameter(index) == kInvalidParameter,
                          assigned.getParameter(index) == kInvalidParameter);
                EXPECT_FLOAT_EQ(restored.getValueReal(index), assigned.getValueReal(index)) << index;
            }
            EXPECT_EQ(restored.getParameter(103)->getStringValue(), "warm");
            EXPECT_FLOAT_EQ(restored.getValueReal(102), 200.0f);
            EXPECT_EQ(restored.getName(), "Bright Lead");
            EXPECT_EQ(restored.getPart(), 1);
            EXPECT_EQ(restored.getIndexOffset(), 100u);
            EXPECT_EQ(restored.getCategorySortIndex(), 7u);
        }
        // The handlers made over this set in the loop are gone by now, so its last reference can
        // be dropped.
        other->forget();
    }
    set->forget();
}

// Parameters made for a set share one block while one handed over later is owned alone: a
// slot may go from either kind to the other, and the handler rebuilt, without a fault (the
// sanitizer build checks the freeing).
TEST(ParameterHandler, ParametersMadeTogetherAndHandedOverAloneMix)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 0, "", "");
        ParameterType* voices = set->getTypes().at(1);
        auto* alone = new Parameter(voices);
        alone->setValueReal(12.0f);
        // The handler now owns the parameter and uses this very object for slot 1, keeping its
        // value of 12 and not the default of 64.
        handler.addParameter(alone);
        EXPECT_EQ(handler.getParameter(1), alone);
        EXPECT_FLOAT_EQ(handler.getValueReal(1), 12.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(0), 0.5f);
        // Rebuilding frees the parameter handed over before, so the pointer must not be followed
        // from here on.
        handler.addParameters(set, 0, 0, "", "");
        // The handed-over one is freed (its address may come back for the slot's new one).
        EXPECT_FLOAT_EQ(handler.getParameter(1)->getValueReal(), 64.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(1), 64.0f);
        // Slot 1 is owned alone again while its neighbours are not, so the copy and the clear
        // below both meet the mix. The copy must hold its own values, as the original is emptied
        // before it is read.
        handler.addParameter(new Parameter(voices));
        ParameterHandler copy(handler);
        handler.clear();
        EXPECT_EQ(handler.getParameter(1), kInvalidParameter);
        EXPECT_EQ(copy.getNumParameters(), 3u);
        EXPECT_FLOAT_EQ(copy.getValueReal(2), 0.0f);
    }
    set->forget();
}

// Handlers over one set share it: a bank's programs hold a value each, not a reference on
// every type each, and a handler built after a type's default or kind changed takes the
// change as one built over a new set would.
TEST(ParameterHandler, HandlersOverOneSetShareItsTypes)
{
    ParameterTypeSet* set = threeTypes();
    ParameterType* voices = set->getTypes().at(1);
    {
        std::vector<std::unique_ptr<ParameterHandler>> programs;
        for (int n = 0; n < 100; ++n)
            programs.push_back(std::make_unique<ParameterHandler>(set, 0, 0, "", ""));
        // A reference for each handler would make this more than 100.
        EXPECT_LE(voices->getRefCount(), 3) << "the set's reference and one shared by the handlers";

        // A default is read when a handler is built: the programs above keep 64 and only the
        // handler made below starts at 16.
        voices->setDefaultValue(16.0f);
        ParameterType* curve = set->getTypes().at(2);
        curve->setType(kParameterTypeString);
        const ParameterHandler later(set, 0, 0, "", "");
        EXPECT_FLOAT_EQ(later.getValueReal(1), 16.0f);
        EXPECT_EQ(later.getParameter(2)->getStringValue(), "");
        later.getParameter(2)->setStringValue("soft");
        EXPECT_EQ(later.getParameter(2)->getStringValue(), "soft");
        EXPECT_FLOAT_EQ(programs[0]->getValueReal(1), 64.0f) << "made before the change";
        curve->setType(0);
    }
    // With the last handler gone, the shared reference has been returned as well.
    EXPECT_EQ(voices->getRefCount(), 1);
    set->forget();
}

// A slot's parameter object is the handler's value: what one writes the other reads, it is
// the same object however often and from however many threads it is asked for, and it stays
// the handler's when the handler grows.
TEST(ParameterHandler, ASlotsParameterIsTheHandlersValue)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 10, "", "");
        // Each thread writes only its own element, and the results are read after the joins, so
        // the test adds no race of its own and the handler's getParameter is the only thing the
        // threads contend for.
        Parameter* asked[4] = {};
        {
            std::vector<std::thread> threads;
            for (Parameter*& p : asked)
                threads.emplace_back([&handler, &p] { p = handler.getParameter(11); });
            for (std::thread& t : threads)
                t.join();
        }
        for (Parameter* p : asked)
            EXPECT_EQ(p, asked[0]);
        Parameter* voices = asked[0];
        handler.setValueReal(11, 32.0f);
        EXPECT_FLOAT_EQ(voices->getValueReal(), 32.0f);
        voices->setValueReal(100.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(11), 100.0f);
        // The voices run from 1 to 256, so 100 is (100 - 1) / (256 - 1).
        EXPECT_FLOAT_EQ(handler.getValueNormalized(11), 99.0f / 255.0f);

        auto* extra = new ParameterType(0, 7, "Extra", "", 0, 3.0f, 0.0f, 5.0f);
        // The type's index is 7, so the handler grows from three slots to eight and slots 3 to 6
        // stay empty. Pointers given out earlier must survive the growth, and the new slot is
        // reached at 10 + 7 = 17.
        handler.addParameter(extra);
        extra->forget();
        EXPECT_EQ(handler.getNumParameters(), 8u);
        EXPECT_EQ(handler.getParameter(11), voices);
        handler.setValueReal(11, 48.0f);
        EXPECT_FLOAT_EQ(voices->getValueReal(), 48.0f);
        EXPECT_FLOAT_EQ(handler.getValueReal(17), 3.0f);
        EXPECT_EQ(handler.getParameter(14), kInvalidParameter) << "slots between stay empty";
        EXPECT_FLOAT_EQ(handler.getValueReal(10), 0.5f);

        ParameterHandler copy(handler);
        EXPECT_FLOAT_EQ(copy.getValueReal(11), 48.0f);
        // A copy has the same value in an object of its own, so writing to one does not change the
        // other.
        EXPECT_NE(copy.getParameter(11), voices);
    }
    set->forget();
}

// A parameter keeps its first listener in place and the rest in the list: listeners still
// hear in the order they were added, once each, whichever of them leave.
TEST(Parameter, ListenersHearInTheOrderAddedWhicheverLeave)
{
    struct Recorder : Listener
    {
        std::vector<int>* heard = nullptr;
        int id = 0;
        void listen(Broadcaster*, const char*, int32_t, int32_t, float, void*) override { heard->push_back(id); }
    };
    std::vector<int> heard;
    Recorder a, b, c;
    a.heard = b.heard = c.heard = &heard;
    a.id = 1, b.id = 2, c.id = 3;
    Parameter parameter;
    // Clears the log, broadcasts once and returns a copy of what was heard, so each expectation
    // sees a single broadcast.
    auto hear = [&]
    {
        heard.clear();
        parameter.broadcast("x", 0, 0, 0.0f, nullptr);
        return heard;
    };
    parameter.addListener(&a);
    parameter.addListener(&b);
    // A listener added twice is kept once and in its first position, and null is ignored.
    parameter.addListener(&a);
    parameter.addListener(nullptr);
    parameter.addListener(&c);
    EXPECT_EQ(hear(), (std::vector<int>{1, 2, 3}));
    parameter.removeListener(&a);
    EXPECT_EQ(hear(), (std::vector<int>{2, 3}));
    // Removing the first listener moves the others up. When it returns it goes to the end and not
    // back to its old place, hence 2, 3, 1.
    parameter.addListener(&a);
    EXPECT_EQ(hear(), (std::vector<int>{2, 3, 1}));
    parameter.removeListener(&c);
    parameter.removeListener(&b);
    parameter.removeListener(&a);
    EXPECT_EQ(hear(), (std::vector<int>{}));
    // After the last listener has left, the parameter must accept a first one again.
    parameter.addListener(&c);
    EXPECT_EQ(hear(), (std::vector<int>{3}));
}

// Reading many values at once answers what reading each answers: for slots whose object
// exists and for those kept in cells, and outside the handler's range.
TEST(ParameterHandler, ManyValuesReadAsEachReads)
{
    ParameterTypeSet* set = threeTypes();
    {
        ParameterHandler handler(set, 0, 2010, "", "");
        handler.setValueReal(2011, 200.0f);
        // Asking for the parameter gives slot 2 an object, while the other two slots have not been
        // asked for one, so the read below meets both kinds.
        handler.getParameter(2012)->setValueReal(2.0f);
        float values[5] = {};
        // Starts one index before the handler's range and ends one after it: 2009 and 2013 must
        // answer as the dummy does.
        handler.getValuesNormalized(2009, 5, values);
        for (int64_t k = 0; k < 5; ++k)
            EXPECT_EQ(values[k], handler.getValueNormalized(2009 + k)) << 2009 + k;
        // Index 2011 is the third one read, and 199 / 255 is about 0.78. This ties the comparison
        // to a known number, so two equally wrong reads would not pass.
        EXPECT_NEAR(values[2], (200.0f - 1.0f) / 255.0f, 1e-6f);
    }
    set->forget();
}

namespace
{
// Reads values as a whole program's reading does.
class ProgramReader : public ParameterHandler
{
public:
    using ParameterHandler::ParameterHandler;
    using ParameterHandler::setHeldValueNormalized;
};
} // namespace

// The reading of whole programs takes a shorter road to each value: it must land where and
// as setValueNormalized would put it, for stepped, continuous and handed-over slots alike.
TEST(ParameterHandler, ProgramsReadSetEachValueAsTheHostDoes)
{
    ParameterTypeSet* set = threeTypes();
    // Adds a stepped slot with a negative minimum to the three types, and the next line adds a
    // continuous one, so the slots cover 2010 to 2014.
    set->addParameterType(0, 3, "Pan", "", 0, 0.0f, -64.0f, 63.0f)->setStepCount(128.0f);
    set->addParameterType(0, 4, "Detune", "", 0, 0.0f, -1.0f, 1.0f);
    {
        ProgramReader held(set, 0, 2010, "", ""), plain(set, 0, 2010, "", "");
        // Slot 2 of both handlers gets a parameter handed over from outside, so that kind of slot
        // is compared too. Each handler needs a new one because it takes ownership.
        for (ProgramReader* handler : {&held, &plain})
            handler->addParameter(new Parameter(set->getParameterType(2)));
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (float value : {0.0f, 0.25f, 0.5f, 0.50001f, 0.999f, 1.0f, -0.5f, 2.0f, 1e-30f, nan, INFINITY})
            for (int64_t index = 2008; index < 2016; ++index)
            {
                // Both slots begin from the same value before each write. If a write is refused,
                // as for a value that is not finite, the two must still agree, and nothing is left
                // over from the previous round.
                held.setValueReal(index, 0.75f);
                plain.setValueReal(index, 0.75f);
                held.setHeldValueNormalized(index, value);
                plain.setValueNormalized(index, value);
                const float a = held.getValueReal(index), b = plain.getValueReal(index);
                // Comparing the bytes is stricter than comparing the floats: it tells 0.0 from
                // -0.0, and no rounding difference between the two routes gets through.
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << index << " " << value;
            }
    }
    set->forget();
}
