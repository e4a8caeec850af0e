// Writes the fuzz target's seed files (hand-made databases) into the folder given.
#include <string>

#include "node_fixture.h"

using namespace fixture;

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  EmptyDatabase().WriteFile(dir + "empty.qb5");
  BulkDatabase(600, 12, 1000).WriteFile(dir + "bulk.qb5");
  BulkDatabase(300, 40, 500).WriteFile(dir + "bulk3.qb5");
  TwoLevelTree().WriteFile(dir + "tree.qb5");
  return 0;
}
