// The vectored exception handler that serves plain loads and stores into a hosted register
// range, as the chip's aperture would: an access violation there is decoded
// (AccessDecoder.h), performed on the board model under the models' lock, its result written
// into the faulting thread's register, and the thread continues past the instruction. An
// instruction it cannot decode, or an access running past the range, is recorded for the
// tests, reported on stderr and left to the next handler: never a silent wrong answer. Every
// other fault goes to the next handler unchanged.
#pragma once

#include <string>

namespace standin::hosting {

// Installed while at least one board is hosted.
bool InstallRegisterTrap();
void RemoveRegisterTrap();

// What the handler refused since the last clear, one line each.
std::string TrapFailures();
void ClearTrapFailures();

}  // namespace standin::hosting
