// A plain-text account of the solution description, for the headless program to print
// after the intake: one "Key: value" line per fact, files first.
#pragma once

#include <cstdio>

void DescribeSolution(std::FILE* out);
