/*
 * Builds larger solutions for load runs out of the sample's data. One way has the engine write a
 * single database and copies that file to the other names; the other way has the engine write
 * every database, with references that wrap round the set. Both clear the caller's name list
 * first, fill it in file order and stop at the first error, returning its text.
 */
#include "generated_solution.h"

#include <cstdio>
#include <filesystem>

#include "sample_solution.h"

namespace fs = std::filesystem;

namespace {

// Index 3 is the first generated name and gives "Extra01.qb5", because the number is the index
// less 2.
std::string CopiedName(int index) {
  static const char* const kFirst[] = {"Sales.qb5", "Stock.qb5", "Customers.qb5"};
  if (index < 3) {
    return kFirst[index];
  }
  char name[32];
  std::snprintf(name, sizeof name, "Extra%02d.qb5", index - 2);
  return name;
}

// Some names hold a blank, so that names the tool splits and compares are not all one word.
std::string LinkedName(int index) {
  // Every fourth name gets the blank: index 3 gives "Part 03.qb5", index 4 "Part04.qb5".
  char name[32];
  std::snprintf(name, sizeof name, index % 4 == 3 ? "Part %02d.qb5" : "Part%02d.qb5", index);
  return name;
}

// Cuts exactly four characters, so the name must end in a dot and a three-letter extension.
std::string WithoutExtension(const std::string& name) {
  return name.substr(0, name.size() - 4);
}

std::string InCapitals(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name;
}

SampleReference ReferenceTo(const std::string& name) {
  return {name, "Disk:Data:" + name, "Macintosh HD:Data:" + name, true};
}

SampleFile LinkedFile(int index, int files, int32_t bulkRecords) {
  SampleFile file;
  file.name = LinkedName(index);
  // The remainder wraps the references round the set. With 10 files, file 8 refers to Part09.qb5,
  // PART05.QB5 and Part01. In a small set a file can refer to itself, as with 7 files, where seven
  // on is the same file.
  const std::string next = LinkedName((index + 1) % files);
  const std::string seventh = LinkedName((index + 7) % files);
  const std::string thirteenth = WithoutExtension(LinkedName((index + 13) % files));
  file.references.push_back(ReferenceTo(next));
  file.references.push_back(ReferenceTo(InCapitals(seventh)));
  file.references.push_back({thirteenth, thirteenth, "", false});
  char outside[32];
  std::snprintf(outside, sizeof outside, "Archive%02d.qb5", index);
  file.references.push_back(ReferenceTo(outside));
  if (index % 5 == 4) {
    file.references.push_back({"", "Disk:Data:" + next, "", false});
  }
  if (index == 0) {
    // Only the script names are taken from the sample, so its bulk count of 0 has no effect here.
    file.scripts = SampleSolutionFiles(0)[0].scripts;
  }
  file.bulkRecords = bulkRecords;
  file.accessRecords = 1 + index % 3;
  return file;
}

}  // namespace

std::string MakeCopiedSolution(const std::string& folder, int files, int32_t bulkRecords,
                               std::vector<std::string>* names) {
  names->clear();
  std::error_code failed;
  fs::create_directories(folder, failed);
  const fs::path first = fs::path(folder) / CopiedName(0);
  SampleFile sales = SampleSolutionFiles(bulkRecords)[0];
  const std::string error = MakeSampleDatabase(first.string(), sales);
  if (!error.empty()) {
    return error;
  }
  for (int i = 0; i < files; ++i) {
    names->push_back(CopiedName(i));
    // Index 0 is the source file itself and is only listed, not copied.
    if (i > 0 && !fs::copy_file(first, fs::path(folder) / names->back(),
                                fs::copy_options::overwrite_existing, failed)) {
      return "cannot copy " + first.string() + " to " + names->back();
    }
  }
  return "";
}

std::string MakeLinkedSolution(const std::string& folder, int files, int32_t bulkRecords,
                               std::vector<std::string>* names) {
  names->clear();
  std::error_code failed;
  fs::create_directories(folder, failed);
  for (int i = 0; i < files; ++i) {
    const SampleFile file = LinkedFile(i, files, bulkRecords);
    const std::string error = MakeSampleDatabase((fs::path(folder) / file.name).string(), file);
    if (!error.empty()) {
      return error;
    }
    // A name is added once its database is complete, so after an error the list holds just the
    // finished files.
    names->push_back(file.name);
  }
  return "";
}
