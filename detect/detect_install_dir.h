#pragma once

namespace pxps {

// The run event's work: reads the configuration, gathers the candidates,
// orders them and writes the winner's path into InstallPath. Every failure
// ends in a box inside; nothing escapes.
void DetectInstallDir();

}  // namespace pxps
