// The Windows console program's arguments in the Windows character set. The C runtime splits
// the command line into wide arguments (quotes group, as for any console program's argv);
// the tool works in the Windows (ANSI) character set, in which its options files, its log
// and every file call are, so each argument is converted to it. An argument with a character
// that the character set cannot hold is refused (a failed start) instead of being converted
// with the system's best-fit or default characters: those would name another file than the
// one given (a best-fit "o" for an "ő" may well exist), and no ANSI file call could open the
// one given.
#pragma once

#include <cstdint>

class ConsoleArguments {
 public:
  ConsoleArguments() = default;
  ConsoleArguments(const ConsoleArguments&) = delete;
  ConsoleArguments& operator=(const ConsoleArguments&) = delete;
  ~ConsoleArguments();

  // Converts `count` wide arguments (without the program's name). False, with a message on
  // standard error naming the argument, when one cannot be converted or memory runs out.
  [[nodiscard]] bool Take(int32_t count, const wchar_t* const* wide);

  int32_t count() const { return count_; }
  const char* const* texts() const { return texts_; }

 private:
  char** texts_ = nullptr;
  int32_t count_ = 0;
};
