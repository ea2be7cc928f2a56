// A link opener that records what it was asked to open.
#pragma once

#include "framework/link_opener.h"

#include <string>
#include <vector>

struct RecordingOpener : fw::LinkOpener {
  std::vector<std::string> opened;
  bool fail = false;

  fw::Status open(std::string_view address) override {
    opened.emplace_back(address);
    if (fail) return fw::Error{"no browser"};
    return std::nullopt;
  }
};
