#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/view.h"

namespace tz::detail {

// One row of the share sheet.
struct ShareSheetRow {
  std::string activityType;  // the row's accessibility identifier
  std::string title;
  std::string symbol;  // drawn at the row's trailing edge when the app has it
};

// What the share sheet shows: a header naming what is shared with a close
// button (identifier "cancel"), and the rows in one rounded group parted by
// hairlines.
struct ShareSheetContent {
  std::string previewTitle;
  std::string previewSubtitle;
  std::vector<ShareSheetRow> rows;
  std::function<void(const std::string& activityType)> perform;
  std::function<void()> cancel;
};

// The sheet's root view.
std::shared_ptr<UIView> makeShareSheetView(const ShareSheetContent& content);

}  // namespace tz::detail
