// The init-flag bits of a display request that the extended allocation reads or sets, and the
// engine's error codes for displays.
#pragma once

namespace display_flags {
constexpr long kKeying = 0x2;
constexpr long kPlain = 0x80;
constexpr long kTvOutput = 0x200;
constexpr long kDualScreen = 0x40000;
constexpr long kLibraryRequest = 0x100000;
constexpr long kByFormat = 0x200000;
constexpr long kExtended = 0x1000000;
constexpr long kExclusive = 0x2000000;
constexpr long kNoAutomaticKind = 0x4000000;
constexpr long kClearedOnEntry = 0x10000000;
constexpr long kSurfaceWithoutKeying = 0x40000000;
constexpr long kBoardOutput = kTvOutput | kDualScreen;
}  // namespace display_flags

namespace display_errors {
constexpr long kNoMemory = 202;
constexpr long kTableFull = 208;
constexpr long kChildRefused = 232;
constexpr long kKeyCondition = 243;
constexpr long kBufferNotShowable = 263;
constexpr long kCannotAllocate = 265;
constexpr long kDesktop16Colours = 288;
constexpr long kKeyingUnavailable = 289;
constexpr long kSurfaceUnavailable = 290;
constexpr long kNoFrameBuffer = 292;
}  // namespace display_errors
