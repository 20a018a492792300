#pragma once
// The Windows the module runs on, as the system tells it: whether it has a
// 64-bit registry view, and whether its processor is ARM64. Both functions
// are looked up in kernel32, not imported: the Windows versions without
// them have neither.

namespace pxps {

// Whether this Windows has a 64-bit registry view for a 64-bit plug-in.
bool windowsHas64BitView();

// Whether this Windows runs natively on an ARM64 processor (asks
// IsWow64Process2, which Windows before 10 lacks; none of those runs on
// ARM64).
bool windowsRunsOnArm64();

}  // namespace pxps
