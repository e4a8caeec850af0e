// vormtool: inspects, checks and edits database files through the tool's own engine.
#include <cstdio>
#include <cstring>
#include <vector>

#include "verbs.h"

#ifndef ZUZ_VERSION
#error "ZUZ_VERSION comes from the CMake project's version"
#endif

namespace {

// Built on first use, so a RegisterVerb call made during static initialisation finds a live vector
// whatever order the source files initialise in.
std::vector<Verb>& Verbs() {
  static std::vector<Verb> verbs;
  return verbs;
}

// The first match wins if a name was registered twice. The pointer leads into the vector, so it
// holds only until another RegisterVerb call makes the vector grow.
const Verb* FindVerb(const char* name) {
  for (const Verb& v : Verbs()) {
    if (std::strcmp(v.name, name) == 0) {
      return &v;
    }
  }
  return nullptr;
}

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: vormtool VERB ARGS...\n"
               "       vormtool help [VERB]\n"
               "       vormtool --help | --version\n");
  for (const Verb& v : Verbs()) {
    std::fprintf(to, "  vormtool %s %s\n", v.name, v.usage);
  }
  std::fprintf(to,
               "exit status: %d success, %d a negative answer (an absent path, damage found),\n"
               "             %d the file cannot be used or the arguments are wrong\n",
               kExitOk, kExitNegative, kExitUnusable);
}

// A wrong command line: the usage goes to standard error.
int Usage() {
  PrintUsage(stderr);
  return kExitUnusable;
}

// help [VERB]: asked for, so standard output and success; an unknown verb is a wrong
// command line.
int Help(int argc, char** argv) {
  if (argc <= 2) {
    PrintUsage(stdout);
    return kExitOk;
  }
  const Verb* verb = argc == 3 ? FindVerb(argv[2]) : nullptr;
  if (verb == nullptr) {
    std::fprintf(stderr, "vormtool: unknown verb \"%s\"\n", argv[2]);
    return Usage();
  }
  std::printf("usage: vormtool %s %s\n", verb->name, verb->usage);
  return kExitOk;
}

}  // namespace

// The constant result lets a call serve as the initialiser of a namespace-scope variable, which
// runs before main looks for a verb.
bool RegisterVerb(const Verb& verb) {
  Verbs().push_back(verb);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage();
  }
  // Tested before the registered verbs, so a verb registered as "help" could not be reached.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    return Help(argc, argv);
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vormtool %s\n", ZUZ_VERSION);
    return kExitOk;
  }
  if (const Verb* verb = FindVerb(argv[1])) {
    // Drops the program name, so the verb sees its own name as argv[0] and its first argument as
    // argv[1]: "vormtool get a.db 32" arrives with argc 3.
    return verb->run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "vormtool: unknown verb \"%s\"\n", argv[1]);
  return Usage();
}
