/*
 * Tests how a bank and a parameter graph route an index or a name to the block that holds it. The
 * layout is a small one defined here: program rows at indexes 0 and 1, and a global block of three
 * rows from 2010. Bank builds its programs and global block through getProgramFactory, which this
 * code supplies. In a bank an index leads to the global block or to the program its part has
 * selected; a graph answers from its own rows or from a connected child. An index that nobody
 * holds ends at the shared kInvalidParameter.
 */
#include "bank.h"
#include "displayconverterlist.h"
#include "programfactory.h"

#include <gtest/gtest.h>

namespace
{
// Programs of two rows, the second shown through a list; a global block of three rows.
ParameterTypeSet& programTypes()
{
    // Built on first use and never deleted, because handlers keep using the set for as long as
    // they live.
    static ParameterTypeSet* set = [] {
        auto* types = new ParameterTypeSet();
        types->addParameterType(0, 0, "Osc 1 Octave", "", 0, 2.0f, 0.0f, 4.0f);
        ParameterType* shape = types->addParameterType(0, 1, "Osc 1 Shape", "", 0, 0.0f, 0.0f, 2.0f);
        // Three steps over the range 0 to 2 give one value for each list entry.
        shape->setStepCount(3.0f);
        auto* names = new DisplayConverterList();
        names->addEntry(0, "Saw");
        names->addEntry(1, "Pulse");
        names->addEntry(2, "Sine");
        shape->setDisplayConverter(names);
        // Drops the creator's reference; the list lives on through the one the parameter holds.
        names->forget();
        return types;
    }();
    return *set;
}

ParameterTypeSet& globalTypes()
{
    static ParameterTypeSet* set = [] {
        auto* types = new ParameterTypeSet();
        types->addParameterType(0, 0, "Master Tune", "", 0, 0.5f, 0.0f, 1.0f);
        types->addParameterType(0, 1, "Number of Voices", "", 0, 64.0f, 1.0f, 256.0f);
        // Has the same name as program row 0, so a lookup by name shows which block is searched
        // first.
        types->addParameterType(0, 2, "Osc 1 Octave", "", 0, 0.0f, 0.0f, 1.0f);
        return types;
    }();
    return *set;
}

// Returns fresh objects and keeps none of them, so they belong to the caller.
struct TestFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        return new ParameterHandler(&programTypes(), -1, 0, "", "");
    }

    ParameterHandler* createGlobal() const override
    {
        return new ParameterHandler(&globalTypes(), 0, 2010, "", "");
    }

    Bank* createBank(int32_t numPrograms, int32_t numParts) const override
    {
        return new Bank(numPrograms, numParts);
    }

    ParameterHandler* createPreferences() const override
    {
        return new ParameterHandler();
    }
};
} // namespace

// Stands outside the unnamed namespace because the framework links to it by name; inside, it would
// be visible only here.
const ProgramFactory& getProgramFactory()
{
    static const TestFactory factory;
    return factory;
}

TEST(Bank, SelectsProgramsPerPart)
{
    Bank bank(4, 1);
    EXPECT_EQ(bank.getNumPrograms(), 4);
    EXPECT_EQ(bank.getNumParts(), 1);
    EXPECT_EQ(bank.getPartProgram(0), bank.getProgramWithNumber(0));
    ASSERT_NE(bank.getGlobal(), nullptr);
    EXPECT_EQ(bank.getGlobal()->getIndexOffset(), 2010u);

    // Selecting changes only which program the part points to; the programs keep their numbers.
    bank.setProgram(0, 3);
    EXPECT_EQ(bank.getProgram(0), 3);
    EXPECT_EQ(bank.getPartProgram(0), bank.getProgramWithNumber(3));

    // Parts and numbers the bank does not have change nothing.
    for (auto [part, number] : {std::pair{5, 1}, {-1, 1}, {0, 4}, {0, 200}, {0, -1}})
    {
        // Valid are part 0 and numbers 0 to 3, so each pair breaks one limit. The earlier choice,
        // 3, has to survive them all.
        bank.setProgram(part, number);
        EXPECT_EQ(bank.getProgram(0), 3);
    }
    // Out of range, the getters answer null where setProgram does nothing.
    EXPECT_EQ(bank.getProgramWithNumber(4), nullptr);
    EXPECT_EQ(bank.getPartProgram(1), nullptr);
}

TEST(Bank, RoutesIndexesToTheGlobalBlockOrThePartsProgram)
{
    Bank bank(4, 1);
    // Global indexes are the offset plus the row, so 2011 is row 1, Number of Voices.
    EXPECT_EQ(bank.getParameterHandler(0, 2011), bank.getGlobal());
    EXPECT_EQ(bank.getParameterHandler(0, 1), bank.getProgramWithNumber(0));
    // A one-slot bank asked for another part still answers from its only slot.
    EXPECT_EQ(bank.getParameterHandler(3, 1), bank.getProgramWithNumber(0));
    EXPECT_EQ(bank.getParameterHandler(-1, 1), bank.getProgramWithNumber(0));

    // The range is 1 to 256, so a normalized 1 becomes 1 + 1 * 255 = 256.
    bank.setValueNormalized(0, 2011, 1.0f);
    EXPECT_FLOAT_EQ(bank.getValueReal(0, 2011), 256.0f);
    EXPECT_FLOAT_EQ(bank.getGlobal()->getValueReal(2011), 256.0f);
    EXPECT_FLOAT_EQ(bank.getValueNormalized(0, 2011), 1.0f);
    // The default is 64, and (64 - 1) / (256 - 1) gives 63 / 255. The value written above does not
    // affect it.
    EXPECT_FLOAT_EQ(bank.getDefaultValueNormalized(0, 2011), 63.0f / 255.0f);
    EXPECT_EQ(bank.getParameterName(0, 2010), "Master Tune");

    // Later writes to part 0 land in program 2, while program 0 keeps its default of 2.
    bank.setProgram(0, 2);
    bank.setValueReal(0, 0, 3.0f);
    EXPECT_FLOAT_EQ(bank.getProgramWithNumber(2)->getValueReal(0), 3.0f);
    EXPECT_FLOAT_EQ(bank.getProgramWithNumber(0)->getValueReal(0), 2.0f);

    // An index nobody holds reads the dummy and is never written.
    bank.setValueReal(0, 1500, 0.25f);
    // The dummy is shared, so a write that reached it would show up in every other read of an
    // unknown index.
    EXPECT_FLOAT_EQ(bank.getValueReal(0, 1500), 1.0f);
    EXPECT_FLOAT_EQ(kInvalidParameter->getValueReal(), 1.0f);
}

TEST(Bank, FindsNamesInProgramsFirstThenInTheGlobalBlock)
{
    Bank bank(2, 1);
    // The bank has one part, yet asking for part 3 still finds the name.
    EXPECT_EQ(bank.getParameterIndex(3, "Master Tune"), 2010);
    // A name both blocks hold is the program's.
    EXPECT_EQ(bank.getParameterIndex(0, "Osc 1 Octave"), 0);
    EXPECT_EQ(bank.getParameterIndex(0, "Nothing"), kParameterInvalidIndex);
}

TEST(Bank, ShowsAListParameterByItsCurrentEntry)
{
    Bank bank(1, 1);
    // Over the range 0 to 2, a normalized 0.5 is the value 1, which the list shows as Pulse.
    bank.setValueNormalized(0, 1, 0.5f);
    EXPECT_EQ(bank.getValueDisplay(0, 1), "Pulse");
    // This call takes the real value and not the normalized one: 2 is the last entry.
    EXPECT_EQ(bank.getValueDisplayForValue(0, 1, 2.0f), "Sine");
}

namespace
{
// Keeps the last sender, to tell whether a forwarded broadcast still names the child it came from.
struct Recorder : Listener
{
    int heard = 0;
    Broadcaster* lastSender = nullptr;
    void listen(Broadcaster* sender, const char*, int32_t, int32_t, float, void*) override
    {
        ++heard;
        lastSender = sender;
    }
};
} // namespace

TEST(NewParameterGraph, AnswersForItsChildren)
{
    NewParameterGraph graph(&globalTypes(), 0, 2010, "", "");
    ParameterHandler program(&programTypes(), -1, 0, "", "");
    ParameterHandler more(&globalTypes(), 0, 3000, "", "");
    graph.connect(&program);
    graph.connect(&more);

    // Three rows of the graph's own, two of program and three of more.
    EXPECT_EQ(graph.getNumParameters(), 8u);
    EXPECT_EQ(graph.getParameter(1), program.getParameter(1));
    EXPECT_EQ(graph.getParameter(3002), more.getParameter(3002));
    // The qualified call skips the override and reads the graph's own rows directly.
    EXPECT_EQ(graph.getParameter(2011), graph.ParameterHandler::getParameter(2011));
    EXPECT_EQ(graph.getParameter(5000), kInvalidParameter);
    EXPECT_EQ(graph.getParameterHandler(0, 2012), &graph);
    EXPECT_EQ(graph.getParameterHandler(0, 0), &program);
    EXPECT_EQ(graph.getParameterHandler(0, 3001), &more);
    // For an unknown index the graph names itself as the handler, so a caller cannot tell from
    // this alone that nobody holds it; getParameter shows it.
    EXPECT_EQ(graph.getParameterHandler(0, 5000), &graph);
    EXPECT_EQ(graph.getParameterIndex(0, "Osc 1 Shape"), 1);
    EXPECT_EQ(graph.getParameterIndex(0, "Master Tune"), 2010);

    // Writes through the graph reach the child that holds the index.
    graph.setValueReal(3001, 100.0f);
    EXPECT_FLOAT_EQ(more.getValueReal(3001), 100.0f);

    Recorder recorder;
    // The listener is registered with the graph only, so hearing the program's broadcast proves
    // that the graph passes it on.
    graph.addListener(&recorder);
    static const char* const kMessage = "Changed";
    program.broadcast(kMessage, 0, 0, 0.0f, nullptr);
    EXPECT_EQ(recorder.heard, 1);
    EXPECT_EQ(recorder.lastSender, &program);

    graph.disconnect(&program);
    // Disconnecting a second time changes nothing: the count below falls from 8 to 6, losing the
    // program's two rows once.
    graph.disconnect(&program);
    program.broadcast(kMessage, 0, 0, 0.0f, nullptr);
    EXPECT_EQ(recorder.heard, 1);
    EXPECT_EQ(graph.getNumParameters(), 6u);
    EXPECT_EQ(graph.getParameter(1), kInvalidParameter);
}
