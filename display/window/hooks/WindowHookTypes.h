// The hook types of the window events raised before and after the window's own handling.
#pragma once

constexpr long kWindowHookBefore = 0x20000002;
constexpr long kWindowHookAfter = 0x10000002;
