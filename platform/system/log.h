// Warnings of the platform about bad use (a refused DeleteObject, a full
// table): one line each on standard error, counted for tests.
#pragma once

namespace platform {

void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WarningCount();
// Tests that provoke warnings on purpose keep standard error quiet.
void SetWarningsQuiet(bool quiet);

}  // namespace platform
