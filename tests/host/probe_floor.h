// The bridge's own floor for the relay-big scenario: a command that does no work and
// answers with the record relay-big's page receives, built before the window opens,
// and a page script that decodes it as the desktop script decodes a relay answer.
#pragma once

#include "framework/call.h"

namespace probe {

// The scenario relay-floor: { status, bytes, ms } as relay-big reports them.
extern const char* const kFloorScript;

// Builds the record (64 MiB of the portal's pattern as a relay result record).
void prepare_floor();

// Takes the command probe_floor and answers it with the prepared record, once.
bool floor_command(fw::Call&& call);

}  // namespace probe
