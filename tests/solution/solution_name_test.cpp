/*
 * Checks how the solution's name follows from its primary file, from a rename and from a name the
 * user edited. AddPrimary lists a file and makes it primary, which derives the name; after a
 * direct change to the rename state the tests call UpdateSolutionName themselves.
 */
#include "solution/solution_name.h"

#include <cstring>
#include <string>

#include "common/app_test_env.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

class SolutionName : public AppTest {
 protected:
  std::string Name() const {
    const uint8_t* n = Solution().solutionName;
    return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
  }
  void AddPrimary(const char* name) {
    ASSERT_EQ(AddSolutionFile(nullptr, DataPath(name).c_str()), kNoErr);
    SetPrimaryFile(Solution().fileCount - 1);
  }
};

TEST_F(SolutionName, IsDerivedFromThePrimaryFile) {
  // The first result has 31 characters: 22 of the file name and 9 for " Solution". The ending is
  // dropped in either case of letters, but ".qb" is no such ending and stays.
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"Inventory Management System.qb5", "Inventory Management S Solution"},
      {"Sales.QB5", "Sales Solution"},
      {"Sales.qb", "Sales.qb Solution"},
  };
  ASSERT_TRUE(Start());
  for (const auto& c : cases) {
    AddPrimary(c.file);
    EXPECT_EQ(Name(), c.expected) << c.file;
  }
}

TEST_F(SolutionName, UsesTheRenamedNameOnlyWhileRenamingIsOn) {
  ASSERT_TRUE(Start());
  AddPrimary("Sales.qb5");
  RenamedName* names = LockRenamedNames();
  StoreCountedField(names[0].text, 254, reinterpret_cast<const uint8_t*>("Stock"), 5, true);
  UnlockRenamedNames();
  UpdateSolutionName();
  EXPECT_EQ(Name(), "Sales Solution");
  Solution().renameFiles = 1;
  UpdateSolutionName();
  EXPECT_EQ(Name(), "Stock Solution");
}

TEST_F(SolutionName, AnEditedNameStaysWhenAnotherPrimaryIsChosen) {
  ASSERT_TRUE(Start());
  AddPrimary("Sales.qb5");
  Solution().nameEdited = 1;
  AddPrimary("Orders.qb5");
  EXPECT_EQ(Name(), "Sales Solution");
}
