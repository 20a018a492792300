#include "tests/support/rich_registry.h"

#include "tests/support/plugin_session.h"

namespace pxtest {
namespace {

constexpr char kPreviousKey[] = "Software\\PxTest\\Product";
constexpr char kPreviousLabel[] = "InstallDir";

}  // namespace

void addEditors(RegistryTree& registry) {
  registry.addPhotoshop("5.5", "C:\\Program Files\\PS 5.5\\Plug-Ins");
  registry.addPhotoshop("7.0", "C:\\Program Files\\PS 7\\Plug-Ins");
  registry.addKey(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\7.5");
  registry.addPhotoshop("8.0", "C:\\Program Files\\PS 8\\Plug-Ins");
  registry.addPhotoshop("CS2", "C:\\Program Files\\PS CS2\\Plug-Ins");
  registry.addPaintShopPro("Paint Shop Pro 7",
                           "C:\\Program Files\\PSP 7\\Filters");
  registry.addPaintShopPro("Paint Shop Pro", "C:\\Program Files\\PSP\\Filters");
  registry.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Paint Shop Pro 8");
  registry.addPaintShopPro("Paint Shop Pro 9",
                           "C:\\Program Files\\PSP 9\\Filters");
  registry.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Animation Shop 3");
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
