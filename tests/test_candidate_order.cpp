#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/ps_plug_dir.h"
#include "host/code_page.h"

namespace {

using pxps::CandidateList;
using pxps::makeCandidate;
using pxps::PSPlugDir;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Names that the order must treat as ordinary middle-class names: only the
// exact texts "Default", "PreviousInstall" and "Photoshop" are special.
const std::string kOtherNames[] = {"Paint Shop Pro",
                                   "photoshop",
                                   "PHOTOSHOP",
                                   "Photoshop ",
                                   " Photoshop",
                                   "Photoshop7",
                                   std::string("Photoshop\0", 10),
                                   "default",
                                   "Default ",
                                   "previousinstall",
                                   "PreviousInstall2",
                                   ""};

// One cell per pair of name classes, for a's version below, equal to and
// above b's.
struct OrderCell {
  const char* a;
  const char* b;
  bool whenLower, whenEqual, whenHigher;
};

constexpr char kOther[] = "Paint Shop Pro";

const OrderCell kOrderTable[] = {
    {"Default", "Default", false, false, false},
    {"Default", "PreviousInstall", true, true, true},
    {"Default", "Photoshop", true, true, true},
    {"Default", kOther, true, true, true},
    {"PreviousInstall", "Default", false, false, false},
    {"PreviousInstall", "PreviousInstall", false, false, false},
    {"PreviousInstall", "Photoshop", false, false, false},
    {"PreviousInstall", kOther, false, false, false},
    {"Photoshop", "Default", false, false, false},
    {"Photoshop", "PreviousInstall", true, true, true},
    {"Photoshop", "Photoshop", true, false, false},
    {"Photoshop", kOther, true, false, false},
    {kOther, "Default", false, false, false},
    {kOther, "PreviousInstall", true, true, true},
    {kOther, "Photoshop", true, true, false},
    {kOther, kOther, true, false, false},
};

bool less(const std::string& aName, float aVersion, const std::string& bName,
          float bVersion) {
  return makeCandidate(aName, aVersion, L"A") <
         makeCandidate(bName, bVersion, L"B");
}

void expectCell(const OrderCell& cell, const std::string& a,
                const std::string& b) {
  // Versions far apart too, so that "Default" and "PreviousInstall" are
  // seen to ignore theirs.
  const struct {
    float a, b;
    bool expected;
  } versions[] = {
      {7.0f, 8.0f, cell.whenLower},   {-1.0f, 1e30f, cell.whenLower},
      {8.0f, 8.0f, cell.whenEqual},   {-0.0f, 0.0f, cell.whenEqual},
      {kInf, kInf, cell.whenEqual},   {8.0f, 7.0f, cell.whenHigher},
      {1e30f, -1.0f, cell.whenHigher}};
  for (const auto& v : versions) {
    EXPECT_EQ(less(a, v.a, b, v.b), v.expected)
        << '"' << a << "\" " << v.a << " < \"" << b << "\" " << v.b;
  }
}

TEST(CandidateOrder, AnswersEveryCellOfTheTable) {
  for (const OrderCell& cell : kOrderTable) expectCell(cell, cell.a, cell.b);
}

TEST(CandidateOrder, NamesDifferingFromTheSpecialOnesAreOrdinary) {
  for (const std::string& other : kOtherNames) {
    for (const OrderCell& cell : kOrderTable) {
      const std::string a = cell.a == std::string(kOther) ? other : cell.a;
      const std::string b = cell.b == std::string(kOther) ? other : cell.b;
      expectCell(cell, a, b);
    }
  }
}

// Every record of a varied set against every pair: irreflexive, transitive,
// and incomparability transitive too, as the standard sorts require.
TEST(CandidateOrder, IsAStrictWeakOrdering) {
  const char* const names[] = {"Default",        "PreviousInstall", "Photoshop",
                               "Paint Shop Pro", "photoshop",       ""};
  const float versions[] = {-kInf,
                            -std::numeric_limits<float>::max(),
                            -1.0f,
                            -0.0f,
                            0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            static_cast<float>(7.04),
                            8.0f,
                            1e30f,
                            std::numeric_limits<float>::max(),
                            kInf};
  CandidateList records;
  for (const char* name : names) {
    for (const float version : versions) {
      records.push_back(makeCandidate(name, version, L""));
    }
  }
  const std::size_t n = records.size();
  std::vector<std::vector<char>> lt(n, std::vector<char>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) lt[i][j] = records[i] < records[j];
  }
  const auto describe = [&](std::size_t i) {
    return '"' + records[i].getName() + "\" " +
           std::to_string(records[i].getVersion());
  };
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_FALSE(lt[i][i]) << describe(i);
    for (std::size_t j = 0; j < n; ++j) {
      const bool iEquivJ = !lt[i][j] && !lt[j][i];
      for (std::size_t k = 0; k < n; ++k) {
        if (lt[i][j] && lt[j][k]) {
          ASSERT_TRUE(lt[i][k])
              << describe(i) << ", " << describe(j) << ", " << describe(k);
        }
        const bool jEquivK = !lt[j][k] && !lt[k][j];
        if (iEquivJ && jEquivK) {
          ASSERT_TRUE(!lt[i][k] && !lt[k][i])
              << describe(i) << ", " << describe(j) << ", " << describe(k);
        }
      }
    }
  }
}

struct Appended {
  const char* name;
  float version;
  std::string_view label;  // kept in the path, to tell equal records apart
};

struct SortCase {
  std::vector<Appended> appended;
  std::vector<std::string> sortedLabels;
};

const SortCase kSortCases[] = {
    {{{"Default", 0.0f, "D"}}, {"D"}},
    {{{"Default", 0.0f, "D"}, {"Photoshop", 0.0f, "PS0"}}, {"D", "PS0"}},
    {{{"Photoshop", -1.0f, "PS-1"}, {"Default", 0.0f, "D"}}, {"D", "PS-1"}},
    {{{"Default", 0.0f, "D"}, {"Paint Shop Pro", -kInf, "PSP-inf"}},
     {"D", "PSP-inf"}},
    {{{"PreviousInstall", 0.0f, "PI"},
      {"Photoshop", 9.0f, "PS9"},
      {"Paint Shop Pro", 10.0f, "PSP10"}},
     {"PS9", "PSP10", "PI"}},
    {{{"Photoshop", 7.0f, "PS7"}, {"Paint Shop Pro", 8.0f, "PSP8"}},
     {"PS7", "PSP8"}},
    {{{"Photoshop", 8.0f, "PS8"}, {"Paint Shop Pro", 8.0f, "PSP8"}},
     {"PSP8", "PS8"}},
    {{{"Paint Shop Pro", 8.0f, "PSP8"}, {"Photoshop", 8.0f, "PS8"}},
     {"PSP8", "PS8"}},
    {{{"Paint Shop Pro", 8.0f, "8"}, {"Paint Shop Pro", 8.0f, "8.0"}},
     {"8", "8.0"}},
    {{{"Paint Shop Pro", 8.0f, "PSP8"}, {"photoshop", 8.0f, "ps8"}},
     {"PSP8", "ps8"}},
    {{{"photoshop", 8.0f, "ps8"}, {"Paint Shop Pro", 8.0f, "PSP8"}},
     {"ps8", "PSP8"}},
    {{{"Default", 0.0f, "D"},
      {"Photoshop", 5.5f, "PS5.5"},
      {"Photoshop", 7.0f, "PS7"},
      {"Paint Shop Pro", 7.0f, "PSP7"},
      {"PreviousInstall", 0.0f, "PI"}},
     {"D", "PS5.5", "PSP7", "PS7", "PI"}},
    {{{"Photoshop", kInf, "PSinf"},
      {"Default", 0.0f, "D"},
      {"Photoshop", 1e30f, "PS1e30"},
      {"Paint Shop Pro", -0.0f, "PSP-0"},
      {"Paint Shop Pro", 0.0f, "PSP0"}},
     {"D", "PSP-0", "PSP0", "PS1e30", "PSinf"}},
};

// Both the run's stable sort and the general sort: in lists this short the
// general sort keeps equal records in the order of appending too.
TEST(CandidateOrder, SortsShortListsAsPreferred) {
  for (const SortCase& c : kSortCases) {
    CandidateList list;
    for (const Appended& a : c.appended) {
      list.push_back(makeCandidate(
          a.name, a.version, std::wstring(a.label.begin(), a.label.end())));
    }
    CandidateList unstable = list;
    std::stable_sort(list.begin(), list.end());
    std::sort(unstable.begin(), unstable.end());
    for (const CandidateList* sorted : {&list, &unstable}) {
      std::vector<std::string> labels;
      for (const PSPlugDir& record : *sorted)
        labels.push_back(pxhost::shownInAnsi(record.getPath()));
      EXPECT_EQ(labels, c.sortedLabels);
    }
  }
}

// The rule the order names for each pair is the test that decided it, in
// the order the tests are tried; pxhost explains a winner by it.
TEST(CandidateOrder, NamesTheRuleThatDecides) {
  using pxps::OrderRule;
  const struct {
    const char* a;
    float aVersion;
    const char* b;
    float bVersion;
    bool before;
    OrderRule rule;
  } cases[] = {
      {"Default", 9.0f, "Photoshop", 1.0f, true, OrderRule::kDefaultFirst},
      {"Photoshop", 1.0f, "Default", 9.0f, false, OrderRule::kDefaultFirst},
      // The default goes first even before an earlier installation.
      {"Default", 0.0f, "PreviousInstall", 0.0f, true,
       OrderRule::kDefaultFirst},
      {"PreviousInstall", 0.0f, "Photoshop", 9.0f, false,
       OrderRule::kPreviousInstallLast},
      {kOther, 9.0f, "PreviousInstall", 0.0f, true,
       OrderRule::kPreviousInstallLast},
      {"Photoshop", 8.0f, kOther, 9.0f, true, OrderRule::kHigherVersionLater},
      {kOther, 8.0f, "Photoshop", 8.0f, true,
       OrderRule::kPhotoshopAtEqualVersion},
      {"Photoshop", 8.0f, kOther, 8.0f, false,
       OrderRule::kPhotoshopAtEqualVersion},
      {"Photoshop", 190.0f, "Photoshop shared folder", 190.0f, true,
       OrderRule::kSharedFolderAtEqualVersion},
      {"Photoshop shared folder", 190.0f, kOther, 190.0f, false,
       OrderRule::kSharedFolderAtEqualVersion},
      // Two editors of no preferred name: neither goes first.
      {"Photoshop Elements", 20.0f, kOther, 20.0f, false,
       OrderRule::kNoPreference},
      {kOther, 20.0f, "Photoshop Elements", 20.0f, false,
       OrderRule::kNoPreference},
      {"Default", 0.0f, "Default", 0.0f, false, OrderRule::kNoPreference},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    const PSPlugDir a = makeCandidate(c.a, c.aVersion, L"A");
    const PSPlugDir b = makeCandidate(c.b, c.bVersion, L"B");
    const pxps::OrderAnswer answer = pxps::orderOf(a, b);
    EXPECT_EQ(answer.before, c.before);
    EXPECT_EQ(answer.rule, c.rule);
    EXPECT_EQ(a < b, c.before);
  }
}

}  // namespace
