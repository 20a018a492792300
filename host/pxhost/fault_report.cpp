#include "host/pxhost/fault_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace pxhost {
namespace {

// The routine named by the innermost RoutineInProgress, if any.
const std::string* routineNow = nullptr;

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned data";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return "floating-point exception";
    case 0xC0000374:  // STATUS_HEAP_CORRUPTION
      return "heap corruption";
    case 0xC0000409:  // STATUS_STACK_BUFFER_OVERRUN
      return "stack buffer overrun";
    case 0xE06D7363:  // a Visual C++ exception, thrown and not caught
      return "uncaught C++ exception";
    default:
      return "exception";
  }
}

// "pxPSPlugin.dll+0x1A2B" in UTF-8, or what is known when no module holds
// it. Fixed buffers only here: the heap may be what the plug-in broke.
void describeAddress(const void* address, char* out, std::size_t size) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(address), &module)) {
    std::snprintf(
        out, size, "0x%08lX, outside every loaded module",
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
    return;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  char name[3 * MAX_PATH] = {};
  WideCharToMultiByte(CP_UTF8, 0, slash ? slash + 1 : path, -1, name,
                      sizeof name, nullptr, nullptr);
  std::snprintf(
      out, size, "%s+0x%lX", name,
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address) -
                                 reinterpret_cast<std::uintptr_t>(module)));
}

// The fault being reported, copied out of the faulting thread's stack.
EXCEPTION_RECORD faultRecord;

DWORD WINAPI writeFaultLine(void*) {
  const EXCEPTION_RECORD& record = faultRecord;
  char where[3 * MAX_PATH + 64];
  describeAddress(record.ExceptionAddress, where, sizeof where);
  char access[48] = "";
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
      record.NumberParameters >= 2) {
    const ULONG_PTR kind = record.ExceptionInformation[0];
    std::snprintf(access, sizeof access, " %s 0x%08lX",
                  kind == 0   ? "reading"
                  : kind == 8 ? "executing"
                              : "writing",
                  static_cast<unsigned long>(record.ExceptionInformation[1]));
  }
  char fault[sizeof where + 128];
  std::snprintf(fault, sizeof fault, "exception 0x%08lX (%s%s) at %s",
                static_cast<unsigned long>(record.ExceptionCode),
                exceptionName(record.ExceptionCode), access, where);
  // The report so far first, so the fault line comes after what led to it.
  std::fflush(stdout);
  if (routineNow) {
    std::fprintf(stderr, "pxhost: error: the plug-in faulted in %s: %s\n",
                 routineNow->c_str(), fault);
  } else {
    std::fprintf(stderr, "pxhost: error: pxhost itself faulted: %s\n", fault);
  }
  std::fflush(stderr);
  // No unwinding and no DLL detach: the plug-in's state is not to be trusted.
  TerminateProcess(GetCurrentProcess(), kFaultExitStatus);
  return 0;
}

// Written on a thread of its own: after a stack overflow the faulting
// thread has too little stack left to format a line.
LONG WINAPI reportFault(EXCEPTION_POINTERS* pointers) {
  faultRecord = *pointers->ExceptionRecord;
  const HANDLE writer =
      CreateThread(nullptr, 0, writeFaultLine, nullptr, 0, nullptr);
  if (writer) WaitForSingleObject(writer, INFINITE);
  TerminateProcess(GetCurrentProcess(), kFaultExitStatus);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void reportFaultsInOneLine() {
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(reportFault);
}

RoutineInProgress::RoutineInProgress(std::string routine)
    : routine_(std::move(routine)), outer_(routineNow) {
  routineNow = &routine_;
}

RoutineInProgress::~RoutineInProgress() { routineNow = outer_; }

}  // namespace pxhost
