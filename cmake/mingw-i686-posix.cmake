# Host programs and tests: posix thread model, since GoogleTest needs std::mutex.
set(PXPS_MINGW_VARIANT posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
