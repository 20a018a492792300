#pragma once
// One candidate install directory: where it came from, the owning product's
// version and the directory itself, and for people the editor's name. The
// directory and the name are held in UTF-16, as the registry gives them; a
// directory the host gave keeps the host's own text beside it, to be handed
// back byte for byte.

#include <string>
#include <utility>
#include <vector>

namespace pxps {

// Candidate names that the order of preference reads; the other editors'
// are rows of the family table (editor_families.h).
inline constexpr char kDefaultName[] = "Default";
inline constexpr char kPhotoshopName[] = "Photoshop";
inline constexpr char kPhotoshopSharedFolderName[] = "Photoshop shared folder";
inline constexpr char kPreviousInstallName[] = "PreviousInstall";

class PSPlugDir {
 public:
  PSPlugDir() = default;
  // Copies read the source through its getters. Assignment takes one value
  // at a time, the source's getter then this record's setter; each getter
  // hands out a copy, so self-assignment is harmless.
  PSPlugDir(const PSPlugDir& other);
  PSPlugDir& operator=(const PSPlugDir& other);
  // Moves hand the texts over uncopied: a growing list and the sort move
  // records, which would otherwise copy every path at every step.
  PSPlugDir(PSPlugDir&& other) noexcept = default;
  PSPlugDir& operator=(PSPlugDir&& other) noexcept = default;
  virtual ~PSPlugDir() = default;

  virtual void setName(const std::string& name);
  virtual void setVersion(const float& version);
  virtual void setPath(const std::wstring& path);
  virtual std::string getName() const;
  virtual float getVersion() const;
  virtual std::wstring getPath() const;
  // The name people know the editor's version by, for a list of names; the
  // search gives one only when the configuration asks for that list.
  // Taken by value: the search makes each name for its candidate alone.
  virtual void setDisplayName(std::wstring displayName);
  virtual std::wstring getDisplayName() const;
  // The path in the host's own text, when the host gave it (the default
  // directory): a round trip through UTF-16 is not exact in every code page.
  void setHostPath(std::string hostPath) { hostPath_ = std::move(hostPath); }
  const std::string& hostPathInPlace() const noexcept { return hostPath_; }

  // Read in place, without the getters' copies: the lists read every
  // candidate of a search of thousands once more.
  const std::wstring& pathInPlace() const noexcept { return path_; }
  const std::wstring& displayNameInPlace() const noexcept {
    return displayName_;
  }

 private:
  std::string name_;
  float version_ = 0.0f;
  std::wstring path_;
  std::wstring displayName_;
  std::string hostPath_;  // empty unless the host gave the path
};

// The order of preference, ascending: "Default" first, then by version
// (at equal versions "Photoshop" after other names, "Photoshop shared
// folder" after "Photoshop"), "PreviousInstall"
// last. A strict weak ordering for every version but NaN, which the version
// reader never yields.
bool operator<(const PSPlugDir& a, const PSPlugDir& b);

using CandidateList = std::vector<PSPlugDir>;

// Builds a candidate the one way every maker does: name, version, path.
PSPlugDir makeCandidate(const std::string& name, float version,
                        const std::wstring& path);

}  // namespace pxps
