/*
 * Keeps the process's one page state, built on first use.
 */
#include "wizard/wizard_state.h"

WizardState& Wizard() {
  static WizardState state;
  return state;
}

void DisposeScriptList() {
  MemFree(Wizard().scriptList);
  Wizard() = WizardState{};
}
