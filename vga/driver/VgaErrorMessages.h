// The VGA driver's message tables: codes 200 to 299 (systems, buffers, displays) and 900 to
// 913 (DirectDraw, buffer DCs, VGA).
#pragma once

struct ErrorMessageRow {
    const char* message;
    const char* sub[3];
};

// The row of the code; a code without a row gives the row of 200 ("Null." throughout).
const ErrorMessageRow& FindErrorMessages(long code);
