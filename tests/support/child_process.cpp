#include "tests/support/child_process.h"

#include <stdexcept>
#include <thread>

namespace pxtest {
namespace {

// The quoting the C runtime's argument parser undoes: backslashes are
// literal unless they precede a quote.
std::string quotedArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    // Only the child's end is inherited, or the pipe never reports its end.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    closeWrite();
    CloseHandle(read);
  }
  void closeWrite() {
    if (write) CloseHandle(write);
    write = nullptr;
  }
};

void drain(HANDLE pipe, std::string& into) {
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    into.append(chunk, got);
  }
}

}  // namespace

ProcessResult runProcess(const std::string& program,
                         const std::vector<std::string>& arguments) {
  std::string commandLine = quotedArgument(program);
  for (const auto& argument : arguments) {
    commandLine += " " + quotedArgument(argument);
  }
  Pipe out;
  Pipe err;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                      TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    throw std::runtime_error("cannot start " + program + " (Windows error " +
                             std::to_string(GetLastError()) + ")");
  }
  out.closeWrite();
  err.closeWrite();
  ProcessResult result;
  // Both pipes at once: a child that fills one while we wait on the other
  // would never finish.
  std::thread errReader(drain, err.read, std::ref(result.err));
  drain(out.read, result.out);
  errReader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace pxtest
