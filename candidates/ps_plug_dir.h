#pragma once
// One candidate install directory: where it came from, the owning product's
// version and the directory itself, and for people the editor's name. The
// directory and the name are held in UTF-16, as the registry gives them; a
// directory the host gave keeps the host's own text beside it, to be handed
// back byte for byte.

#include <cstdint>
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

// The rules of the order of preference, in the order they are tried: the
// first that applies decides.
enum class OrderRule : std::uint8_t {
  kDefaultFirst,                // "Default" before every other name
  kPreviousInstallLast,         // "PreviousInstall" after every other name
  kHigherVersionLater,          // by version, the higher after the lower
  kSharedFolderAtEqualVersion,  // "Photoshop shared folder" after the others
  kPhotoshopAtEqualVersion,     // "Photoshop" after every other editor
  kNoPreference,                // neither first: the later found stays later
};

struct OrderAnswer {
  bool before;  // whether a goes before b
  OrderRule rule;
};

// Among candidates of equal versions: Adobe's shared folder above
// Photoshop's own, Photoshop above every other editor.
enum class EqualVersionRank : std::uint8_t {
  kOtherEditor,
  kPhotoshop,
  kSharedFolder
};

inline EqualVersionRank rankAtEqualVersion(const std::string& name) {
  if (name == kPhotoshopSharedFolderName) {
    return EqualVersionRank::kSharedFolder;
  }
  return name == kPhotoshopName ? EqualVersionRank::kPhotoshop
                                : EqualVersionRank::kOtherEditor;
}

// The order of preference, ascending: whether a goes before b, and the rule
// that says so. A strict weak ordering for every version but NaN, which
// the version reader never yields. Inline, so that the sort's comparison
// is this one function.
inline OrderAnswer orderOf(const PSPlugDir& a, const PSPlugDir& b) {
  const std::string aName = a.getName();
  const std::string bName = b.getName();
  const bool aDefault = aName == kDefaultName;
  if (aDefault && bName != kDefaultName) {
    return {true, OrderRule::kDefaultFirst};
  }
  if (bName == kDefaultName) {
    return {false,
            aDefault ? OrderRule::kNoPreference : OrderRule::kDefaultFirst};
  }
  if (aName == kPreviousInstallName) {
    return {false, bName == kPreviousInstallName
                       ? OrderRule::kNoPreference
                       : OrderRule::kPreviousInstallLast};
  }
  if (bName == kPreviousInstallName) {
    return {true, OrderRule::kPreviousInstallLast};
  }
  const float aVersion = a.getVersion();
  const float bVersion = b.getVersion();
  if (bVersion > aVersion) return {true, OrderRule::kHigherVersionLater};
  if (aVersion > bVersion) return {false, OrderRule::kHigherVersionLater};
  const EqualVersionRank aRank = rankAtEqualVersion(aName);
  const EqualVersionRank bRank = rankAtEqualVersion(bName);
  if (aRank == bRank) return {false, OrderRule::kNoPreference};
  return {aRank < bRank, aRank == EqualVersionRank::kSharedFolder ||
                                 bRank == EqualVersionRank::kSharedFolder
                             ? OrderRule::kSharedFolderAtEqualVersion
                             : OrderRule::kPhotoshopAtEqualVersion};
}

// The order as the sort reads it.
bool operator<(const PSPlugDir& a, const PSPlugDir& b);

using CandidateList = std::vector<PSPlugDir>;

// Builds a candidate the one way every maker does: name, version, path.
PSPlugDir makeCandidate(const std::string& name, float version,
                        const std::wstring& path);

}  // namespace pxps
