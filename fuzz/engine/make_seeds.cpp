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
  DatabaseImage tree;
  NodeImage root = IndexNode(1, {Separator({}, 2), Opener(Key("A")), Opener(Key("B")),
                                 Separator(Key("k"), 3), Closer(), Closer(), Closer()});
  root.next = 3;
  tree.SetBlock(1, root);
  tree.SetBlock(
      2, LeafNode({VersionEntry(), DataEntry({0x02}, Key("xy")), Opener(Key("A")),
                   DataEntry(Key("a"), {1}), Opener(Key("B")), DataEntry(Key("b"), Bytes(300, 7))},
                  0, 3));
  NodeImage right = LeafNode({Opener(Key("A")), Opener(Key("B")), DataEntry(Key("k"), {}), Closer(),
                              DataEntry(Key("z"), {9}), Closer(), DataEntry({0x50}, {5}), Closer()},
                             2, 0);
  right.first = 5;
  tree.SetBlock(3, right);
  tree.WriteFile(dir + "tree.qb5");
  return 0;
}
