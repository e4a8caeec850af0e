// The calls a page lends the build (page_build.h): each turns the builder's page pointer back
// into the page's interface, so that the builder needs to know nothing of the wizard.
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
