# The shipped module: win32 thread model. The posix model's lazy mutex set-up
# overflows the stack when allocations fail, so the DLL never uses it.
set(PXPS_MINGW_VARIANT win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
