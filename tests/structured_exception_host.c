/* A host as another compiler builds it: clang for MSVC's conventions, whose
   exceptions are Windows structured exceptions. Its message function raises
   one from inside a run, at each of the run's host calls in turn, and the
   host catches it around EventsHandler, so the plug-in's frames are left
   without being unwound. After each, the plug-in must serve full cycles as
   before: no hang, no crash, every host call and InstallPath as in a
   cycle no raise disturbed, and no message box.

   Built without the Windows SDK or a C runtime of its own: it declares the
   few system functions it calls and links against the import libraries.
   Usage: structured_exception_host PLUGIN.DLL (a Unix path is taken as
   Wine's drive Z:). Exit status 0 when every cycle was served. */

typedef unsigned int u32;
typedef void* HANDLE;

#define WINAPI __stdcall
#define IMPORT __declspec(dllimport)

IMPORT HANDLE WINAPI LoadLibraryA(const char* name);
IMPORT void* WINAPI GetProcAddress(HANDLE module, const char* name);
IMPORT int WINAPI FreeLibrary(HANDLE module);
IMPORT void WINAPI RaiseException(u32 code, u32 flags, u32 count,
                                  const void* arguments);
IMPORT char* WINAPI GetCommandLineA(void);
IMPORT HANDLE WINAPI GetStdHandle(u32 which);
IMPORT int WINAPI WriteFile(HANDLE file, const void* bytes, u32 count,
                            u32* written, void* overlapped);
IMPORT void WINAPI ExitProcess(u32 status);
IMPORT u32 WINAPI GetCurrentThreadId(void);
IMPORT HANDLE WINAPI SetWindowsHookExA(int kind, void* procedure, HANDLE module,
                                       u32 thread);
IMPORT int WINAPI UnhookWindowsHookEx(HANDLE hook);
IMPORT int __cdecl wsprintfA(char* out, const char* format, ...);
IMPORT int WINAPI lstrcmpA(const char* a, const char* b);
IMPORT int WINAPI lstrlenA(const char* text);

#define STD_OUTPUT_HANDLE ((u32)-11)
#define WH_CBT 5
#define HCBT_CREATEWND 3
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define HOST_EXCEPTION 0xE0484F53u

/* The records as the host contract lays them out. */
#pragma pack(push, 1)
typedef u32(WINAPI* HostCallback)(u32 context, const char* message, void* data,
                                  void* extra, u32 last);
typedef u32(WINAPI* EventsHandler)(u32 event, u32 unused1, void* record,
                                   u32 unused2);
typedef struct {
  unsigned char leading[8];
  u32 hostContext;
  unsigned char middle[269];
  HostCallback hostCallback;
} HostRecord;
typedef struct {
  u32 hostVersion;
  u32 reservedWord;
  u32 versionWord;
  char shortName[261];
  char fullName[261];
  unsigned char reservedByte;
  u32 pluginVersion;
  char author[261];
  char description[4097];
  char legalNotice[261];
  EventsHandler eventsHandler;
} PluginInfo;
typedef struct {
  const char* group;
  const char* name;
  unsigned char* zeroArea;
} ParamQuery;
#pragma pack(pop)
typedef char HostRecordIs285Bytes[sizeof(HostRecord) == 285 ? 1 : -1];

enum { kStartEvent = 1, kEndEvent = 3, kRunEvent = 4 };

static void say(const char* text) {
  u32 written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (u32)lstrlenA(text),
            &written, 0);
}

/* The plug-in's boxes are counted and never shown: a window about to be made
   on this thread is refused, so MessageBoxA returns at once. */
static u32 windowsRefused;
static long WINAPI refuseWindows(int code, u32 wParam, long lParam) {
  (void)wParam;
  (void)lParam;
  if (code != HCBT_CREATEWND) return 0;
  ++windowsRefused;
  return 1;
}

/* The host's side: the Config parameters, InstallPath, and which call of
   the run raises (none when negative). */
static const char* const kParameters[][2] = {
    {"InstallPathKey", "HKCU\\Software\\PxTest\\No Such Product"},
    {"InstallPathLabel", "InstallDir"},
    {"DefaultPath", "C:\\Plug-ins by default"},
};
static char installPath[1024];
static u32 callsMade;
static int raiseAtCall = -1;

static const char* answerFor(const char* message, void* data) {
  if (lstrcmpA(message, "CM_GETPCPARAM") == 0) {
    const ParamQuery* query = (const ParamQuery*)data;
    u32 p;
    if (lstrcmpA(query->group, "Config") != 0) return 0;
    for (p = 0; p < sizeof kParameters / sizeof kParameters[0]; ++p) {
      if (lstrcmpA(query->name, kParameters[p][0]) == 0)
        return kParameters[p][1];
    }
    return 0;
  }
  if (lstrcmpA(message, "CM_PARSETEXT") == 0) return (const char*)data;
  return 0;
}

static u32 WINAPI messageFunction(u32 context, const char* message, void* data,
                                  void* extra, u32 last) {
  const char* answer;
  u32 size;
  (void)context;
  (void)last;
  if ((int)callsMade++ == raiseAtCall) RaiseException(HOST_EXCEPTION, 0, 0, 0);
  if (lstrcmpA(message, "CM_SETVARIABLE") == 0) {
    if (lstrcmpA((const char*)data, "InstallPath") == 0 &&
        lstrlenA((const char*)extra) < (int)sizeof installPath)
      wsprintfA(installPath, "%s", (const char*)extra);
    return 1;
  }
  answer = answerFor(message, data);
  if (!answer) return 0;
  size = (u32)lstrlenA(answer) + 1;
  if (extra) wsprintfA((char*)extra, "%s", answer);
  return size;
}

static EventsHandler events;
static HostRecord record;

/* A run that the message function leaves by a raise at call; whether the
   raise came and was caught here. */
static int runLeftByRaise(int call) {
  int caught = 0;
  raiseAtCall = call;
  __try {
    events(kRunEvent, 0, 0, 0);
  } __except (HOST_EXCEPTION == _exception_code() ? EXCEPTION_EXECUTE_HANDLER
                                                  : EXCEPTION_CONTINUE_SEARCH) {
    caught = 1;
  }
  raiseAtCall = -1;
  return caught;
}

/* A whole cycle; the host calls its run made, or -1 when it wrote no
   InstallPath. */
static int fullCycle(void) {
  installPath[0] = 0;
  events(kStartEvent, 0, &record, 0);
  callsMade = 0;
  events(kRunEvent, 0, 0, 0);
  events(kEndEvent, 0, 0, 0);
  return lstrcmpA(installPath, kParameters[2][1]) == 0 ? (int)callsMade : -1;
}

/* The first argument of the command line, a Unix path made Wine's Z:. */
static void pluginPath(char* out) {
  const char* at = GetCommandLineA();
  char quote = *at == '"' ? '"' : ' ';
  for (++at; *at && *at != quote; ++at) {
  }
  while (*at == '"' || *at == ' ') ++at;
  if (*at == '/') {
    *out++ = 'Z';
    *out++ = ':';
  }
  for (; *at && *at != '"'; ++at) *out++ = *at == '/' ? '\\' : *at;
  *out = 0;
}

static PluginInfo info;
static char path[2048];
static char line[256];

int __cdecl hostMain(void) {
  HANDLE module, hook;
  void(WINAPI * getPluginInfo)(PluginInfo*);
  int calls, call, failures = 0;

  pluginPath(path);
  module = LoadLibraryA(path);
  if (!module) {
    say("structured_exception_host: cannot load the plug-in\n");
    ExitProcess(2);
  }
  getPluginInfo =
      (void(WINAPI*)(PluginInfo*))GetProcAddress(module, "GetPluginInfo");
  info.hostVersion = 0x10000;
  getPluginInfo(&info);
  events = info.eventsHandler;
  hook =
      SetWindowsHookExA(WH_CBT, (void*)refuseWindows, 0, GetCurrentThreadId());
  record.hostContext = 0x484F5354;
  record.hostCallback = messageFunction;

  calls = fullCycle();
  if (calls <= 0) {
    say("structured_exception_host: an undisturbed cycle wrote no "
        "InstallPath\n");
    ExitProcess(1);
  }
  for (call = 0; call < calls; ++call) {
    int served;
    events(kStartEvent, 0, &record, 0);
    callsMade = 0;
    if (!runLeftByRaise(call)) {
      wsprintfA(line, "host call %d: the raise did not reach the host\n",
                call + 1);
      say(line);
      ++failures;
    }
    events(kEndEvent, 0, 0, 0);
    served = fullCycle();
    if (served != calls) {
      wsprintfA(line,
                "host call %d raised: the next cycle made %d host calls "
                "(-1: no InstallPath), not %d\n",
                call + 1, served, calls);
      say(line);
      ++failures;
    }
  }
  UnhookWindowsHookEx(hook);
  if (windowsRefused) {
    wsprintfA(line, "%u message boxes were asked for\n", windowsRefused);
    say(line);
    ++failures;
  }
  FreeLibrary(module);
  wsprintfA(line,
            "structured_exception_host: a raise at each of %d host calls, "
            "each followed by a full cycle: %d failures\n",
            calls, failures);
  say(line);
  ExitProcess(failures ? 1 : 0);
  return 0;
}
