/*
 * Drives the plug-in block by block through a song and writes what it plays. Each round publishes
 * the song position as host time, sends the messages that fall into the block, processes it,
 * interleaves the outputs and passes them to the WAV writer. Once the song is over, rendering goes
 * on until the sound has died away or the tail limit is reached.
 */
#include "renderer.h"

#include "midisong.h"
#include "vst2host.h"
#include "wavwriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

int32_t Renderer::channelsFor(int32_t pluginOutputs, RenderOptions::Outputs outputs)
{
    return outputs == RenderOptions::kParts ? pluginOutputs : 2;
}

// Expects a loaded host and a writer already opened with channelsFor's channel count.
bool Renderer::render(Vst2Host& host, const MidiSong& song, const RenderOptions& options, WavWriter& wav,
                      std::string& error)
{
    AEffect* effect = host.getEffect();
    if (!effect || effect->numOutputs <= 0)
    {
        error = "the plug-in has no outputs";
        return false;
    }
    const double rate = options.sampleRate;
    const VstInt32 block = options.blockSize;
    const int32_t channels = channelsFor(effect->numOutputs, options.outputs);
    const uint64_t silenceFrames = static_cast<uint64_t>(std::ceil(kSilenceSeconds * rate));
    const uint64_t tailFrames = static_cast<uint64_t>(std::llround(options.tailSeconds * rate));
    const uint64_t songFrames = song.lengthFrames;
    const double progressAfter = kProgressAfterSeconds * rate;
    bool showedProgress = false;

    host.start(static_cast<float>(rate), block);
    // A negative program sends no program change.
    if (options.program >= 0)
        host.dispatch(effSetProgram, 0, options.program);

    std::vector<float> interleaved(static_cast<size_t>(block) * channels);
    std::vector<VstMidiEvent> events;
    size_t next = 0;
    uint64_t frame = 0;
    uint64_t silentRun = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    bool ok = true;
    framesRendered = 0;
    messagesSent = 0;

    for (;;)
    {
        // The first test also guards the unsigned subtraction in the last one. The message test
        // matters when an event sits exactly on the song's last frame and that frame starts a
        // block: one more block is needed to send it. Whole blocks are rendered, so the end can
        // overshoot by less than one block.
        if (frame >= songFrames && next == song.messages.size() &&
            (silentRun >= silenceFrames || frame - songFrames >= tailFrames))
            break;

        // Taken at the start of the block; a tempo or meter change inside it reaches the plug-in
        // with the next block.
        const MidiSong::Position position = song.positionAt(frame);
        VstTimeInfo& time = host.timeInfo;
        time.samplePos = static_cast<double>(frame);
        time.sampleRate = rate;
        time.ppqPos = position.ppq;
        time.tempo = position.tempo;
        time.barStartPos = position.barStartPpq;
        time.timeSigNumerator = position.numerator;
        time.timeSigDenominator = position.denominator;
        time.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstBarsValid |
                     kVstTimeSigValid | (frame == 0 ? kVstTransportChanged : 0);

        events.clear();
        // Offsets count from the start of the block: with 512 frames, a message at frame 1000 goes
        // out in the second block at 1000 - 512 = 488.
        while (next < song.messages.size() && song.messages[next].frame < frame + block)
        {
            const MidiSong::Message& message = song.messages[next++];
            events.push_back(Vst2Host::midiEvent(message.bytes[0], message.bytes[1], message.bytes[2],
                                                 static_cast<VstInt32>(message.frame - frame)));
        }
        host.sendMidi(events);
        messagesSent += events.size();
        const std::vector<std::vector<float>> outputs = host.process(block);

        // Samples are added below, so leftovers of the previous block would sound again.
        std::fill(interleaved.begin(), interleaved.end(), 0.0f);
        for (VstInt32 n = 0; n < block; ++n)
        {
            bool loud = false;
            for (size_t output = 0; output < outputs.size(); ++output)
            {
                const float sample = outputs[output][n];
                // The negated comparison makes NaN count as loud, so broken output is not mistaken
                // for silence.
                loud = loud || !(std::fabs(sample) < kSilenceLevel);
                // In the stereo mix even outputs add up on the left and odd ones on the right,
                // without scaling.
                const size_t channel = options.outputs == RenderOptions::kParts ? output : output % 2;
                interleaved[n * channels + channel] += sample;
            }
            silentRun = loud ? 0 : silentRun + 1;
        }
        if (!wav.write(interleaved.data(), static_cast<uint64_t>(block), error))
        {
            ok = false;
            break;
        }
        frame += block;
        framesRendered = frame;

        const auto now = std::chrono::steady_clock::now();
        const bool longRender = songFrames > progressAfter || frame > progressAfter;
        // The first line appears at once, later ones at most every 250 ms.
        if (progress && longRender &&
            (!showedProgress || now - lastProgress > std::chrono::milliseconds(250)))
        {
            lastProgress = now;
            showedProgress = true;
            if (frame < songFrames)
                std::fprintf(progress, "\rmorva-render: %.1f of %.1f s", frame / rate, songFrames / rate);
            else
                std::fprintf(progress, "\rmorva-render: %.1f s, rendering the tail", frame / rate);
            std::fflush(progress);
        }
    }
    // The trailing spaces cover what is left of the longer progress line. After a failure a line
    // break is enough, so that the error starts on its own line.
    if (showedProgress && ok)
        std::fprintf(progress, "\rmorva-render: %.1f s rendered              \n", frame / rate);
    else if (showedProgress)
        std::fputc('\n', progress);
    // Reached after a write error too, so every start is matched by a stop.
    host.stop();
    return ok;
}
