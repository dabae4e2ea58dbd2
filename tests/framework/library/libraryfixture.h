#pragma once

#include "fxpcodec.h"
#include "pluginidentity.h"
#include "plugintestsupport.h"
#include "programfactory.h"
#include "vstpresetfiles.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A plug-in of the instrument's layout in a home of its own, and preset and bank files
// written by the plug-in itself.
class LibraryFixture : public FullInstanceTest
{
protected:
    void SetUp() override
    {
        FullInstanceTest::SetUp();
        plugIn = std::make_unique<FullInstance>();
        // As the instrument does: banks travel as chunks.
        plugIn->programsAreChunks(true);
        files = root / "files";
        std::filesystem::create_directories(files);
    }
    void TearDown() override
    {
        plugIn.reset();
        FullInstanceTest::TearDown();
    }

    static void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A program file whose row 9 holds `value`, under the given plug-in identifier.
    static std::vector<uint8_t> presetImage(float value, int32_t id = kPlugInUniqueID)
    {
        std::unique_ptr<ParameterHandler> program(createProgram());
        program->setName("Soft");
        program->setValueReal(9, value);
        FXPCodec* codec = new FXPCodec(kPlugInUniqueID);
        uint64_t size = 0;
        auto buffer = codec->code(program.get(), size);
        codec->forget();
        std::vector<uint8_t> bytes(buffer.get(), buffer.get() + size);
        setIdentifier(bytes, id);
        return bytes;
    }

    // The plug-in's bank, with row 9 of program 3 holding `value`.
    std::vector<uint8_t> bankImage(float value, int32_t id = kPlugInUniqueID)
    {
        plugIn->getProgramWithNumber(3)->setValueReal(9, value);
        size_t length = 0;
        auto buffer = saveBuffer(plugIn.get(), false, length);
        plugIn->getProgramWithNumber(3)->setValueReal(9, 0.0f);
        std::vector<uint8_t> bytes(buffer.get(), buffer.get() + length);
        setIdentifier(bytes, id);
        return bytes;
    }

    // Both headers keep the identifier at 16, big-endian.
    static void setIdentifier(std::vector<uint8_t>& bytes, int32_t id)
    {
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(id) >> (24 - 8 * i));
    }

    static FileRef refOf(const std::filesystem::path& path) { return FileRef{path.string()}; }

    std::unique_ptr<FullInstance> plugIn;
    std::filesystem::path files;
};
