#include "wizard/page_build.h"

namespace {

void HidePageWizard(void* page) {
  static_cast<PagePort*>(page)->HideWizard();
}

void RefusePageFinish(void* page) {
  static_cast<PagePort*>(page)->RefuseFinish();
}

}  // namespace

PageBuild::PageBuild(PagePort& port) {
  wizard_.page = &port;
  wizard_.hide = HidePageWizard;
  wizard_.refuseFinish = RefusePageFinish;
  SetBuildWizard(&wizard_);
}

PageBuild::~PageBuild() {
  SetBuildWizard(nullptr);
}
