// Turns one decoded command into one call of the driver interface.
#pragma once

class CommandContext;
class ErrorRecord;
class VgaDriver;

// Runs the command on the driver at `driverSlot` with the calling thread's record, writes the
// result into the packet's status word, and destroys the driver when the command (a clean
// system free or a module fetch) has left it without systems and no other command runs in it.
// Called without any lock held.
void DispatchCommand(VgaDriver** driverSlot, CommandContext& context, ErrorRecord& record);
