// A build started from a wizard page works the wizard around it through the page's
// interface. The builder stands below the wizard and cannot reach a page itself: for as long
// as a PageBuild lives, the builds that start (Finish, or an options file with the auto
// option dropped on the files page) hide the wizard and refuse Finish through its port.
#pragma once

#include "builder/driver/build_driver.h"
#include "wizard/page_port.h"

class PageBuild {
 public:
  explicit PageBuild(PagePort& port);
  ~PageBuild();
  PageBuild(const PageBuild&) = delete;
  PageBuild& operator=(const PageBuild&) = delete;

 private:
  BuildWizard wizard_;
};
