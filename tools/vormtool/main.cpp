// vormtool: inspects, checks and edits database files through the tool's own engine.
#include <cstdio>
#include <cstring>
#include <vector>

#include "verbs.h"

namespace {

std::vector<Verb>& Verbs() {
  static std::vector<Verb> verbs;
  return verbs;
}

int Usage() {
  std::fprintf(stderr, "usage: vormtool VERB ARGS...\n");
  for (const Verb& v : Verbs()) {
    std::fprintf(stderr, "  vormtool %s %s\n", v.name, v.usage);
  }
  return kExitUnusable;
}

}  // namespace

bool RegisterVerb(const Verb& verb) {
  Verbs().push_back(verb);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage();
  }
  for (const Verb& v : Verbs()) {
    if (std::strcmp(v.name, argv[1]) == 0) {
      return v.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "vormtool: unknown verb \"%s\"\n", argv[1]);
  return Usage();
}
