#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/hosted_plugin.h"
#include "host/pe_image.h"
#include "host/proc_address.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/shipped_dll.h"
#include "version_numbers.h"

namespace {

using pxhost::atRva;
using pxhost::dataDirectoryOf;

// The shipped DLL as the loader mapped it.
class ModuleFile : public ::testing::Test {
 protected:
  HMODULE module() const { return plugin.module(); }
  const IMAGE_NT_HEADERS* nt() const { return pxhost::ntHeadersOf(module()); }

  pxhost::HostedPlugin plugin{pxtest::shippedDllPath()};
};

TEST_F(ModuleFile, IsA32BitDllWithAslrAndDep) {
  EXPECT_EQ(nt()->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(nt()->FileHeader.Characteristics & IMAGE_FILE_DLL);
  const WORD flags = nt()->OptionalHeader.DllCharacteristics;
  EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
}

TEST_F(ModuleFile, ExportsGetPluginInfoAndNothingElse) {
  const IMAGE_DATA_DIRECTORY& directory =
      dataDirectoryOf(module(), IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  const auto* exports =
      atRva<const IMAGE_EXPORT_DIRECTORY>(module(), directory.VirtualAddress);
  EXPECT_STREQ(atRva<const char>(module(), exports->Name), "pxPSPlugin.dll");
  ASSERT_EQ(exports->NumberOfFunctions, 1u);
  ASSERT_EQ(exports->NumberOfNames, 1u);
  const DWORD nameRva = *atRva<const DWORD>(module(), exports->AddressOfNames);
  EXPECT_STREQ(atRva<const char>(module(), nameRva), "GetPluginInfo");
  const WORD index =
      *atRva<const WORD>(module(), exports->AddressOfNameOrdinals);
  const DWORD functionRva =
      atRva<const DWORD>(module(), exports->AddressOfFunctions)[index];
  EXPECT_EQ(atRva<void>(module(), functionRva),
            reinterpret_cast<void*>(
                pxhost::procAddress<void (*)()>(module(), "GetPluginInfo")));
}

// A DLL that needs a compiler runtime beside it would load one from
// wherever the installer happens to run.
TEST_F(ModuleFile, ImportsOnlyFromWindowsSystemDlls) {
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll",
                                         "advapi32.dll", "msvcrt.dll"};
  const IMAGE_DATA_DIRECTORY& directory =
      dataDirectoryOf(module(), IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  std::vector<std::string> imported;
  for (const auto* descriptor = atRva<const IMAGE_IMPORT_DESCRIPTOR>(
           module(), directory.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    std::string name = atRva<const char>(module(), descriptor->Name);
    for (char& c : name) c = static_cast<char>(std::tolower(c));
    imported.push_back(name);
    EXPECT_TRUE(allowed.count(name)) << "imports from " << name;
  }
  EXPECT_FALSE(imported.empty());
  EXPECT_EQ(dataDirectoryOf(module(), IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size,
            0u);
}

// The version resource as Windows reads it from the file.
class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const DWORD size = GetFileVersionInfoSizeA(path_.c_str(), nullptr);
    ASSERT_NE(size, 0u) << GetLastError();
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, data_.data()));
  }

  template <class T>
  const T* query(const std::string& entry, UINT* length = nullptr) {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(data_.data(), entry.c_str(), &value, &size)) {
      return nullptr;
    }
    if (length) *length = size;
    return static_cast<const T*>(value);
  }
  std::string text(const char* name) {
    const char* value =
        query<char>(std::string("\\StringFileInfo\\040904E4\\") + name);
    return value ? value : "(missing)";
  }

  const std::string path_ = pxtest::shippedDllPath();
  std::vector<char> data_;
};

TEST_F(VersionResource, FixedVersionIsTheProjectVersion) {
  const auto* fixed = query<VS_FIXEDFILEINFO>("\\");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Four 16-bit numbers: major and minor in the high word, patch and tweak
  // in the low one.
  const DWORD high = (PXPS_VERSION_MAJOR << 16) | PXPS_VERSION_MINOR;
  const DWORD low = (PXPS_VERSION_PATCH << 16) | PXPS_VERSION_TWEAK;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
}

TEST_F(VersionResource, OneTranslationUsEnglishCodePage1252) {
  UINT length = 0;
  const auto* translation = query<WORD>("\\VarFileInfo\\Translation", &length);
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);
}

TEST_F(VersionResource, StringsDescribeTheModule) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"FileVersion", PXPS_VERSION_TEXT},
      {"ProductVersion", PXPS_VERSION_TEXT},
      {"ProductName", "Pelorin PSPlugin"},
      {"FileDescription",
       "Detects plugin directories of Photoshop compatible applications."},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.name), c.value) << c.name;
}

// The author field of the record is the name followed by an address in
// parentheses; the resource's company and notice name the same author.
TEST_F(VersionResource, CompanyAndNoticeNameTheRecordsAuthor) {
  pxhost::HostedPlugin plugin(pxtest::shippedDllPath());
  const std::string author = plugin.info().author;
  const std::string company = text("CompanyName");
  ASSERT_FALSE(company.empty());
  EXPECT_EQ(author.rfind(company + " (", 0), 0u) << author;
  EXPECT_NE(text("LegalCopyright").find(company), std::string::npos);
  EXPECT_EQ(text("LegalCopyright"), std::string(plugin.info().legalNotice));
}

// The license shipped beside the DLL grants its rights in the name of the
// holder the DLL itself names.
TEST_F(VersionResource, LicenseNamesTheNoticesHolder) {
  std::ifstream license(pxtest::ansiWindowsPath(PXPS_LICENSE_FILE));
  ASSERT_TRUE(license) << PXPS_LICENSE_FILE;
  std::string title, blank, copyright;
  std::getline(license, title);
  std::getline(license, blank);
  std::getline(license, copyright);
  EXPECT_EQ(title, "MIT License");
  EXPECT_EQ(copyright, text("LegalCopyright"));
}

}  // namespace
