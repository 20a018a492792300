#include "candidates/ps_plug_dir.h"

#include <utility>

namespace pxps {

PSPlugDir::PSPlugDir(const PSPlugDir& other)
    : name_(other.getName()),
      version_(other.getVersion()),
      path_(other.getPath()),
      displayName_(other.getDisplayName()),
      hostPath_(other.hostPath_) {}

PSPlugDir& PSPlugDir::operator=(const PSPlugDir& other) {
  setName(other.getName());
  setVersion(other.getVersion());
  setPath(other.getPath());
  setDisplayName(other.getDisplayName());
  hostPath_ = other.hostPath_;
  return *this;
}

void PSPlugDir::setName(const std::string& name) { name_ = name; }
void PSPlugDir::setVersion(const float& version) { version_ = version; }
void PSPlugDir::setPath(const std::wstring& path) { path_ = path; }
std::string PSPlugDir::getName() const { return name_; }
float PSPlugDir::getVersion() const { return version_; }
std::wstring PSPlugDir::getPath() const { return path_; }
void PSPlugDir::setDisplayName(std::wstring displayName) {
  displayName_ = std::move(displayName);
}
std::wstring PSPlugDir::getDisplayName() const { return displayName_; }

bool operator<(const PSPlugDir& a, const PSPlugDir& b) {
  return orderOf(a, b).before;
}

PSPlugDir makeCandidate(const std::string& name, float version,
                        const std::wstring& path) {
  PSPlugDir candidate;
  candidate.setName(name);
  candidate.setVersion(version);
  candidate.setPath(path);
  return candidate;
}

}  // namespace pxps
