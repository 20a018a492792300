#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candidates/ps_plug_dir.h"

namespace {

using pxps::CandidateList;
using pxps::makeCandidate;
using pxps::PSPlugDir;

// Longer than any short-string buffer, so that shared or clobbered storage
// would show.
const std::wstring kLongPath(300, L'p');

// An ASCII path as the log shows it.
std::string logged(const std::wstring& path) {
  return std::string(path.begin(), path.end());
}

// Logs every call of the six operations, so that copies and assignments can
// be seen going through the virtual slots.
class LoggingRecord : public PSPlugDir {
 public:
  explicit LoggingRecord(std::vector<std::string>& log) : log_(log) {}

  void setName(const std::string& name) override {
    log_.push_back("setName " + name);
    PSPlugDir::setName(name);
  }
  void setVersion(const float& version) override {
    log_.push_back("setVersion " + std::to_string(version));
    PSPlugDir::setVersion(version);
  }
  void setPath(const std::wstring& path) override {
    log_.push_back("setPath " + logged(path));
    PSPlugDir::setPath(path);
  }
  std::string getName() const override {
    log_.push_back("getName");
    return PSPlugDir::getName();
  }
  float getVersion() const override {
    log_.push_back("getVersion");
    return PSPlugDir::getVersion();
  }
  std::wstring getPath() const override {
    log_.push_back("getPath");
    return PSPlugDir::getPath();
  }

 private:
  std::vector<std::string>& log_;
};

void expectHolds(const PSPlugDir& record, const std::string& name,
                 float version, const std::wstring& path) {
  EXPECT_EQ(record.getName(), name);
  EXPECT_EQ(record.getVersion(), version);
  EXPECT_EQ(record.getPath(), path);
}

TEST(CandidateRecord, StartsWithEmptyTextsAndHoldsWhatItIsGiven) {
  PSPlugDir record;
  EXPECT_EQ(record.getName(), "");
  EXPECT_EQ(record.getPath(), L"");

  record.setVersion(7.5f);
  EXPECT_EQ(record.getVersion(), 7.5f);
  // The nearest single-precision value, not the double the text means.
  record.setVersion(static_cast<float>(7.04));
  EXPECT_EQ(record.getVersion(), static_cast<float>(7.04));
  EXPECT_NE(static_cast<double>(record.getVersion()), 7.04);

  record.setName("Photoshop");
  record.setPath(kLongPath);
  record.setName("");
  record.setPath(L"");
  expectHolds(record, "", static_cast<float>(7.04), L"");
}

TEST(CandidateRecord, CopiesReadTheSourceThroughItsGetters) {
  std::vector<std::string> log;
  LoggingRecord source(log);
  source.PSPlugDir::setName("Photoshop");
  source.PSPlugDir::setVersion(8.0f);
  source.PSPlugDir::setPath(kLongPath);

  const PSPlugDir copy(source);
  EXPECT_EQ(log,
            (std::vector<std::string>{"getName", "getVersion", "getPath"}));
  log.clear();
  expectHolds(copy, "Photoshop", 8.0f, kLongPath);
}

TEST(CandidateRecord, AssignmentGoesThroughTheVirtualSetters) {
  std::vector<std::string> log;
  LoggingRecord target(log);
  const PSPlugDir source = makeCandidate("Paint Shop Pro", 9.0f, L"C:\\PSP9");

  PSPlugDir& asBase = target;
  asBase = source;
  EXPECT_EQ(log, (std::vector<std::string>{"setName Paint Shop Pro",
                                           "setVersion 9.000000",
                                           "setPath C:\\PSP9"}));
  log.clear();
  expectHolds(target, "Paint Shop Pro", 9.0f, L"C:\\PSP9");
}

TEST(CandidateRecord, SelfAssignmentReadsEachValueBeforeWritingIt) {
  std::vector<std::string> log;
  LoggingRecord record(log);
  record.PSPlugDir::setName("Photoshop " + logged(kLongPath));
  record.PSPlugDir::setVersion(7.0f);
  record.PSPlugDir::setPath(kLongPath);

  PSPlugDir& asBase = record;
  asBase = record;
  EXPECT_EQ(log, (std::vector<std::string>{
                     "getName", "setName Photoshop " + logged(kLongPath),
                     "getVersion", "setVersion 7.000000", "getPath",
                     "setPath " + logged(kLongPath)}));
  log.clear();
  expectHolds(record, "Photoshop " + logged(kLongPath), 7.0f, kLongPath);
}

TEST(CandidateRecord, CopiesAndAssignedRecordsAreIndependentOfTheirSource) {
  const std::string name = "Photoshop";
  PSPlugDir source = makeCandidate(name, 7.0f, kLongPath);

  PSPlugDir copy(source);
  PSPlugDir assigned;
  assigned = source;
  for (PSPlugDir* other : {&copy, &assigned}) {
    other->setName("Default");
    other->setVersion(1.0f);
    other->setPath(L"C:\\Other");
  }
  expectHolds(source, name, 7.0f, kLongPath);

  source.setName("PreviousInstall");
  source.setVersion(2.0f);
  source.setPath(L"");
  expectHolds(copy, "Default", 1.0f, L"C:\\Other");
  expectHolds(assigned, "Default", 1.0f, L"C:\\Other");

  // Texts handed out belong to the caller.
  std::wstring path = copy.getPath();
  path += L"\\changed";
  EXPECT_EQ(copy.getPath(), L"C:\\Other");
}

TEST(CandidateRecord, ListsKeepTheOrderOfAppendingAcrossGrowth) {
  CandidateList list;
  for (int i = 0; i < 100; ++i) {
    const PSPlugDir record =
        makeCandidate("Photoshop", static_cast<float>(100 - i),
                      kLongPath + std::to_wstring(i));
    list.push_back(record);
  }
  ASSERT_EQ(list.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    expectHolds(list[i], "Photoshop", static_cast<float>(100 - i),
                kLongPath + std::to_wstring(i));
  }
}

}  // namespace
