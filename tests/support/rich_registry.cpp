#include "tests/support/rich_registry.h"

#include "tests/support/plugin_session.h"

namespace pxtest {
namespace {

constexpr char kPreviousKey[] = "Software\\PxTest\\Product";
constexpr char kPreviousLabel[] = "InstallDir";

struct EditorFolder {
  const char* versionKey;
  const char* folder;
};

const EditorFolder kPhotoshopFolders[] = {
    {"5.5", "C:\\Program Files\\PS 5.5\\Plug-Ins"},
    {"7.0", "C:\\Program Files\\PS 7\\Plug-Ins"},
    {"8.0", "C:\\Program Files\\PS 8\\Plug-Ins"},
    {"CS2", "C:\\Program Files\\PS CS2\\Plug-Ins"}};
const EditorFolder kPaintShopProFolders[] = {
    {"Paint Shop Pro 7", "C:\\Program Files\\PSP 7\\Filters"},
    {"Paint Shop Pro 9", "C:\\Program Files\\PSP 9\\Filters"}};

}  // namespace

void addEditors(RegistryTree& registry) {
  for (const EditorFolder& editor : kPhotoshopFolders) {
    registry.addPhotoshop(editor.versionKey, editor.folder);
  }
  for (const EditorFolder& editor : kPaintShopProFolders) {
    registry.addPaintShopPro(editor.versionKey, editor.folder);
  }
  // Keys to pass over: no folder value, no filter key, no version, another
  // product.
  registry.addKey(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\7.5");
  registry.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Paint Shop Pro 8");
  registry.addPaintShopPro("Paint Shop Pro", "C:\\Program Files\\PSP\\Filters");
  registry.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Animation Shop 3");
}

std::vector<std::string> richCandidatePaths() {
  std::vector<std::string> paths = {kRichDefaultPath, kPreviousInstallWinner};
  const auto addFolders = [&paths](const auto& editors) {
    for (const EditorFolder& editor : editors) {
      paths.push_back(std::string(editor.folder) + "\\%ProductName%");
    }
  };
  addFolders(kPhotoshopFolders);
  addFolders(kPaintShopProFolders);
  return paths;
}

void addPreviousInstall(RegistryTree& registry) {
  registry.setString(HKEY_CURRENT_USER, kPreviousKey, kPreviousLabel,
                     kPreviousInstallWinner);
}

void addManyOfOneVersion(RegistryTree& registry) {
  for (int i = 1; i <= 12; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    registry.addPhotoshop("7.0 r" + number,
                          "C:\\Sevens\\PS " + std::to_string(i));
    if (i <= 8) {
      registry.addPaintShopPro("Paint Shop Pro 7 r" + number,
                               "C:\\Sevens\\PSP " + std::to_string(i));
    }
  }
}

void configureForRichRegistry(pxhost::ReferenceHost& host) {
  configure(host, std::string("HKCU\\") + kPreviousKey, kPreviousLabel,
            kRichDefaultPath);
}

void configureFaultily(pxhost::ReferenceHost& host) {
  configure(host, std::string("HKCU\\") + kPreviousKey, kPreviousLabel, "");
}

}  // namespace pxtest
