// vormtool's verbs. Each verb_*.cpp registers one verb with a static ZUZ_VERB object; main
// dispatches on the first argument.
//
// Exit codes of every verb: 0 success, 1 a negative answer (an absent path, a check that
// finds damage), 2 the file cannot be used (cannot be opened, not a database) or the
// arguments are wrong. Messages go to standard error; answers to standard output.
#pragma once

enum VerbExit { kExitOk = 0, kExitNegative = 1, kExitUnusable = 2 };

struct Verb {
  const char* name;
  const char* usage;  // the arguments after the verb, for the help text
  int (*run)(int argc, char** argv);  // argv[0] is the verb itself
};

// Registers a verb; returns true so that it can initialise a static.
bool RegisterVerb(const Verb& verb);

#define ZUZ_VERB(name, usage, fn) \
  static const bool zuz_verb_registered_##fn = RegisterVerb(Verb{name, usage, fn})
