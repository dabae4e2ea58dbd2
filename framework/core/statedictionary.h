#pragma once

#include <cstdint>

// The vendor-specific requests through which a VST 3 binding saves and restores the state,
// and the audio-unit error codes the state operations answer.
inline constexpr int64_t kSaveStateRequest = 33445566;
inline constexpr int64_t kRestoreStateRequest = 33445567;
// The index of a save request that asks for the whole bank rather than the current program.
inline constexpr int32_t kStateWholeBank = 1;
inline constexpr int32_t kStateInvalidParameter = -10878;
inline constexpr int32_t kStateInvalidPropertyValue = -10851;
inline constexpr int32_t kStateDictionaryVersion = 9;
inline constexpr int32_t kStateMusicDeviceType = 0x61756D75; // 'aumu'
// The longest name the state carries, in bytes.
inline constexpr size_t kStateNameBytes = 31;
